#pragma once

#include "platform/photos/PhotoAsset.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

// Small JPEGs as a camera leaves them: capture date and place in the EXIF block.
namespace TestPhotos {

// Writes a 16 × 12 JPEG at `path` (creating its folders); `taken` and `place` go into the
// EXIF block when given.
void writeJpeg(const QString& path, std::optional<QDateTime> taken, std::optional<PhotoLocation> place = std::nullopt,
               QColor colour = Qt::darkCyan);
// The picture encoded as PNG, as attachments and prompts carry it.
QByteArray png(const QImage& image);
// The file's modification time, the date of a photo without EXIF.
void setModified(const QString& path, const QDateTime& modified);

}
