/*
 * Fills the widget with a rounded rectangle or a capsule. shape() builds the outline clockwise
 * from the top edge, with a quarter arc at each corner.
 */
#include "ui/Surface.h"

#include <QPainter>
#include <algorithm>

QPainterPath Surface::shape(const QRectF& r, Corners c) {
    // In an area of 100 by 30 a radius of 20 becomes 15, so neighbouring arcs cannot overlap.
    const qreal limit = std::min(r.width(), r.height()) / 2;
    const qreal tl = std::min(c.topLeft, limit);
    const qreal tr = std::min(c.topRight, limit);
    const qreal br = std::min(c.bottomRight, limit);
    const qreal bl = std::min(c.bottomLeft, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Angles count anticlockwise from three o'clock: 90 with a sweep of -90 runs from the top of
    // the corner's circle to its right side.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

Surface::Surface(const QColor& fill, Corners corners, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_corners(corners) {}

Surface::Surface(const QColor& fill, QWidget* parent) : QWidget(parent), m_fill(fill), m_capsule(true) {}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    const QRectF area = rect();
    // The capsule's radius is taken from the height at each paint, so it follows a resize.
    painter.drawPath(shape(area, m_capsule ? Corners::all(area.height() / 2) : m_corners));
}
