#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Pictures as PNG files, as the chat keeps and shows them.
namespace PngPicture {
// None when the image is null or cannot be written.
std::optional<QByteArray> of(const QImage& image);
// The first image of the bytes in any format Qt reads; none when they hold no image.
std::optional<QImage> decoded(const QByteArray& bytes);
}
