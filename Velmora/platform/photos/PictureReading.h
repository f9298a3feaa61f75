#pragma once

#include <QImage>
#include <QImageReader>
#include <QStringList>

// Pictures decoded at the size they are shown at, not at the size they were taken at: a
// photo of 16,000 × 16,000 pixels takes a gigabyte at full size.
namespace PictureReading {
// The first image of the reader, fitted into (Qt::KeepAspectRatio) or filling
// (Qt::KeepAspectRatioByExpanding) a square of `side` pixels, never enlarged; null when
// it cannot be read. Formats that can (JPEG, PNG, WebP) decode straight to that size;
// pictures that would take more than largeBytes at full size are decoded one at a time.
// Null too for a picture that does not decode within bounds.
QImage readScaled(QImageReader& reader, int side, Qt::AspectRatioMode mode);
// Whether the decoder can read the picture holding besides the pixels it gives no more than
// the reader may allocate for pixels (its allocation limit): not so a large progressive JPEG,
// which it holds whole until its last scan, even when it decodes it to an eighth.
bool decodesWithinBounds(QImageReader& reader);
// The size the picture states, also where Qt will not tell it: a BMP of more than
// 16384 × 16384 pixels. Invalid when the file states none.
QSize statedSize(QImageReader& reader);
// Whether Qt reads pictures with this file suffix on this computer. The formats the app
// installs plugins for are known without asking; Qt is asked (which loads every picture
// plugin) only about other suffixes, once such a file turns up.
bool readsSuffix(const QString& suffix);

inline constexpr qint64 largeBytes = qint64(256) * 1024 * 1024;
}
