#pragma once

#include <QByteArray>
#include <QSize>

// Small picture files that cost far more to decode than their bytes suggest.
namespace HostilePictures {
// An SVG of a few kilobytes whose groups, `levels` deep, each use the one before `uses`
// times, and which states no size: Qt measures uses^levels lines to learn it.
QByteArray nestedUses(int levels = 15, int uses = 4);
// Headers of pictures stating `size`, followed by a few bytes of pixels: only the header is
// that picture's.
QByteArray pngStating(QSize size);
// The same, stating 1 bit a pixel: black and white.
QByteArray oneBitPngStating(QSize size);
QByteArray gifStating(QSize size);
QByteArray bmpStating(QSize size);
QByteArray tiffStating(QSize size);
}
