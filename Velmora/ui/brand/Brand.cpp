#include "ui/brand/Brand.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {
// A mesh drawn this size and scaled up smoothly looks the same as one drawn at full size:
// it holds no detail finer than a few pixels.
constexpr int meshResolution = 96;
// Cells per patch side; each cell is filled with its centre's colour.
constexpr int cellsPerPatch = 24;

QPointF bilinear(const QPointF& topLeft, const QPointF& topRight, const QPointF& bottomLeft, const QPointF& bottomRight,
                 double u, double v) {
    return (1 - v) * ((1 - u) * topLeft + u * topRight) + v * ((1 - u) * bottomLeft + u * bottomRight);
}

QColor bilinearColor(const std::array<QColor, 4>& corners, double u, double v) {
    return Brand::mix(Brand::mix(corners[0], corners[1], u), Brand::mix(corners[2], corners[3], u), v);
}

void paintPatch(QPainter& painter, const std::array<QPointF, 4>& points, const std::array<QColor, 4>& colors) {
    const double step = 1.0 / cellsPerPatch;
    for (int row = 0; row < cellsPerPatch; ++row) {
        for (int column = 0; column < cellsPerPatch; ++column) {
            const double u0 = column * step, v0 = row * step;
            auto at = [&](double u, double v) {
                return bilinear(points[0], points[1], points[2], points[3], u, v);
            };
            // Slightly larger than the cell, so that no seam shows between neighbours.
            const double pad = step * 0.15;
            const QPolygonF cell({at(u0 - pad, v0 - pad), at(u0 + step + pad, v0 - pad), at(u0 + step + pad, v0 + step + pad),
                                  at(u0 - pad, v0 + step + pad)});
            painter.setBrush(bilinearColor(colors, u0 + step / 2, v0 + step / 2));
            painter.drawPolygon(cell);
        }
    }
}
}

namespace Brand {

QColor sRGB(double red, double green, double blue, double opacity) {
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), a.alphaF());
}

QColor indigo() { return sRGB(0.16, 0.10, 0.42); }
QColor purple() { return sRGB(0.55, 0.27, 0.96); }
QColor pink() { return sRGB(1.0, 0.36, 0.64); }
QColor orange() { return sRGB(1.0, 0.62, 0.32); }
QColor blue() { return sRGB(0.27, 0.47, 1.0); }

std::array<QPointF, 9> meshPoints(double phase) {
    // Single precision, as the mesh's points are.
    const float a = float(0.14 * std::sin(phase));
    const float b = float(0.14 * std::cos(0.8 * phase));
    const float half = 0.5f;
    return {QPointF(0, 0),          QPointF(half + a, 0),        QPointF(1, 0),
            QPointF(0, half + b),   QPointF(half + b, half - a), QPointF(1, half - b),
            QPointF(0, 1),          QPointF(half - a, 1),        QPointF(1, 1)};
}

std::array<QColor, 9> meshColors() {
    return {indigo(), purple(), blue(), purple(), pink(), indigo(), orange(), pink(), purple()};
}

QImage meshImage(double phase, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(pink());
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.scale(size.width(), size.height());
    const std::array<QPointF, 9> points = meshPoints(phase);
    const std::array<QColor, 9> colors = meshColors();
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const int i = row * 3 + column;
            paintPatch(painter, {points[i], points[i + 1], points[i + 3], points[i + 4]},
                       {colors[i], colors[i + 1], colors[i + 3], colors[i + 4]});
        }
    }
    return image;
}

void paintMesh(QPainter& painter, const QRectF& area, double phase) {
    const QImage mesh = meshImage(phase, QSize(meshResolution, meshResolution));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, mesh);
    painter.restore();
}

}
