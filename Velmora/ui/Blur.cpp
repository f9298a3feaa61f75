/*
 * Blurs images with three rounds of a sliding box average, each along the rows and then the
 * columns. paintBlurred has the caller draw into a small transparent image, sends it through
 * gaussian with the sigma scaled to match, and paints the result stretched back to its place.
 */
#include "ui/Blur.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The longer side of the small image a blurred shape is drawn into.
constexpr qreal blurredImageSide = 192;

// One pass of a box of 2 × radius + 1 pixels over a row or column of premultiplied pixels;
// `stride` steps between neighbours.
void boxPass(QRgb* line, int length, int stride, int radius, std::vector<QRgb>& scratch) {
    // The line is overwritten in place while the sums still need its old pixels, so those are read
    // from a copy.
    scratch.resize(size_t(length));
    for (int i = 0; i < length; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int index, int sign) {
        if (index < 0 || index >= length)
            return;
        const QRgb p = scratch[size_t(index)];
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    for (int i = -radius; i <= radius; ++i)
        add(i, 1);
    for (int i = 0; i < length; ++i) {
        // Pixels past the ends add nothing, yet the divisor stays whole: alphas 90, 90, 90 at
        // radius 1 become 60, 90, 60.
        line[i * stride] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        add(i - radius, -1);
        add(i + radius + 1, 1);
    }
}
}

namespace Blur {

QImage gaussian(const QImage& image, qreal sigma) {
    QImage blurred = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0 || blurred.isNull())
        return blurred;
    // Three boxes of this radius have about the variance of the Gaussian.
    const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int width = blurred.width(), height = blurred.height();
    // bits() detaches the image first, so the caller's pixels stay as they are even if the
    // conversion shared them.
    auto* pixels = reinterpret_cast<QRgb*>(blurred.bits());
    const int rowStride = int(blurred.bytesPerLine() / sizeof(QRgb));
    std::vector<QRgb> scratch;
    // For a sigma of 5.625 the radius is 5, a box of 11 pixels; three of them have a variance of
    // 30 against 31.6.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxPass(pixels + y * rowStride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxPass(pixels + x, height, rowStride, radius, scratch);
    }
    return blurred;
}

void paintBlurred(QPainter& painter, const QRectF& bounds, qreal sigma, const std::function<void(QPainter&)>& draw) {
    // Three sigmas of margin hold the soft edge: bounds of 300 × 100 with sigma 14 become 384 ×
    // 184, drawn at half size and blurred with sigma 7.
    const QRectF area = bounds.adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const qreal scale = std::min(1.0, blurredImageSide / std::max(area.width(), area.height()));
    QImage small((area.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter inner(&small);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.scale(scale, scale);
        inner.translate(-area.topLeft());
        draw(inner);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, gaussian(small, sigma * scale));
    painter.restore();
}

}
