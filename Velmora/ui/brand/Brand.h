#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <array>

class QPainter;

// The brand's colours and its mesh gradient: 3 × 3 coloured points whose edge midpoints and
// centre drift with a phase, drawn in code at any size.
namespace Brand {
// An sRGB colour from components between 0 and 1.
QColor sRGB(double red, double green, double blue, double opacity = 1.0);
// The colour `t` of the way from `a` to `b` (opacity from `a`).
QColor mix(const QColor& a, const QColor& b, double t);

QColor indigo();
QColor purple();
QColor pink();
QColor orange();
QColor blue();

// The nine points in unit space (x right, y down), row by row from the top left.
std::array<QPointF, 9> meshPoints(double phase);
// Their colours, in the same order.
std::array<QColor, 9> meshColors();
// The mesh drawn into an image of `size`, colours interpolated bilinearly in each cell.
QImage meshImage(double phase, QSize size);
// The mesh stretched over `area`, smooth at any scale.
void paintMesh(QPainter& painter, const QRectF& area, double phase);
}
