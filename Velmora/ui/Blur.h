#pragma once

#include <QImage>
#include <QRectF>
#include <functional>

class QPainter;

// A soft blur for drawn art (glows, shadows): three box passes, close to a Gaussian.
namespace Blur {
// `image` blurred with a standard deviation of `sigma` pixels; pixels past the edge count as
// transparent, so that shapes fade out at the border of the image.
QImage gaussian(const QImage& image, qreal sigma);
// Paints what `draw` paints inside `bounds` (in the painter's coordinates), blurred with a
// standard deviation of `sigma`. A soft shape holds no fine detail, so it is drawn into a
// small image and scaled up.
void paintBlurred(QPainter& painter, const QRectF& bounds, qreal sigma, const std::function<void(QPainter&)>& draw);
}
