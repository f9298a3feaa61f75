/*
 * Writes an image to PNG bytes in memory and reads one back from bytes, with a failure either way
 * returned as nullopt.
 */
#include "documents/PngPicture.h"

#include <QBuffer>

namespace PngPicture {

std::optional<QByteArray> of(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

std::optional<QImage> decoded(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

}
