#include "ui/brand/Brand.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A mesh drawn this size and scaled up smoothly looks the same as one drawn at full size:
// it holds no detail finer than a few pixels.
constexpr int meshResolution = 96;

double cross(const QPointF& a, const QPointF& b) {
    return a.x() * b.y() - a.y() * b.x();
}

// Where `p` lies in the quad a (top left), b (top right), c (bottom right), d (bottom left),
// as (u, v) between 0 and 1 when inside: the inverse of bilinear interpolation.
QPointF inverseBilinear(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d) {
    const QPointF e = b - a, f = d - a, g = a - b + c - d, h = p - a;
    const double k2 = cross(g, f);
    const double k1 = cross(e, f) + cross(h, g);
    const double k0 = cross(h, e);
    auto uFor = [&](double v) { return (h.x() - f.x() * v) / (e.x() + g.x() * v); };
    if (std::abs(k2) < 1e-9) {
        const double v = -k0 / k1;
        return {uFor(v), v};
    }
    const double root = std::sqrt(std::max(0.0, k1 * k1 - 4 * k0 * k2));
    double v = (-k1 - root) / (2 * k2);
    double u = uFor(v);
    if (u < 0 || u > 1 || v < 0 || v > 1) {
        v = (-k1 + root) / (2 * k2);
        u = uFor(v);
    }
    return {u, v};
}

// How far (u, v) lies outside the unit square; 0 inside.
double outside(const QPointF& uv) {
    return std::max({0.0, -uv.x(), uv.x() - 1, -uv.y(), uv.y() - 1});
}

QRgb bilinearColor(const std::array<QColor, 4>& corners, double u, double v) {
    const QColor colour = Brand::mix(Brand::mix(corners[0], corners[1], u), Brand::mix(corners[2], corners[3], u), v);
    return colour.rgb();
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
    const std::array<QPointF, 9> points = meshPoints(phase);
    const std::array<QColor, 9> colors = meshColors();
    struct Patch {
        std::array<QPointF, 4> corners;  // top left, top right, bottom right, bottom left
        std::array<QColor, 4> colors;    // top left, top right, bottom left, bottom right
    };
    std::array<Patch, 4> patches;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const size_t i = size_t(row * 3 + column);
            patches[size_t(row * 2 + column)] = {{points[i], points[i + 1], points[i + 4], points[i + 3]},
                                                 {colors[i], colors[i + 1], colors[i + 3], colors[i + 4]}};
        }
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPointF p((x + 0.5) / size.width(), (y + 0.5) / size.height());
            // The patch that holds the point; at a seam, the one it is least outside of.
            const Patch* best = nullptr;
            QPointF bestUV;
            double bestOutside = std::numeric_limits<double>::max();
            for (const Patch& patch : patches) {
                const QPointF uv = inverseBilinear(p, patch.corners[0], patch.corners[1], patch.corners[2], patch.corners[3]);
                const double away = std::isfinite(uv.x()) && std::isfinite(uv.y()) ? outside(uv) : bestOutside;
                if (away < bestOutside) {
                    best = &patch;
                    bestUV = uv;
                    bestOutside = away;
                }
                if (away == 0)
                    break;
            }
            if (!best) {
                line[x] = pink().rgb();
                continue;
            }
            line[x] = bilinearColor(best->colors, std::clamp(bestUV.x(), 0.0, 1.0), std::clamp(bestUV.y(), 0.0, 1.0));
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
