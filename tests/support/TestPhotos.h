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
// The picture in a format Qt writes ("JPEG", "WEBP", "TIFF"); quality -1 is the format's default.
QByteArray encoded(const QImage& image, const char* format, int quality = -1);
// A photo-like picture: smooth areas with grain, different for each seed.
QImage photo(QSize size, int seed = 0);
// A light grey PNG of any size with a dark bar near its top, written row by row: 16,000 ×
// 16,000 pixels are under 1 MB here and take 256 MB as a QImage, 1 GB in colour.
QByteArray largePng(QSize size, bool colour = false);
// A small white JPEG, baseline or progressive.
QByteArray whiteJpeg(QSize size, QImage::Format format, bool progressive);
// The JPEG with another size in its frame header, as a huge picture states it; only its
// header is read as that picture's.
QByteArray statingSize(QByteArray jpeg, QSize size);
// The file's modification time, the date of a photo without EXIF.
void setModified(const QString& path, const QDateTime& modified);

}
