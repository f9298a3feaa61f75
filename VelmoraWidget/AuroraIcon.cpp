/*
 * Paints the tray icon in code from size-relative coordinates, so each size is drawn afresh
 * instead of scaled. icon() calls render() for five sizes, and render() lays a white star over a
 * diagonal gradient. icon() builds pixmaps, which need a QGuiApplication; render() works on a
 * QImage alone.
 */
#include "AuroraIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace AuroraIcon {

namespace {

// The brand's indigo, purple, pink and orange, top-left to bottom-right.
QLinearGradient aurora(int size) {
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0.0, QColor::fromRgbF(0.16f, 0.10f, 0.42f));
    gradient.setColorAt(1.0 / 3.0, QColor::fromRgbF(0.55f, 0.27f, 0.96f));
    gradient.setColorAt(2.0 / 3.0, QColor::fromRgbF(1.0f, 0.36f, 0.64f));
    gradient.setColorAt(1.0, QColor::fromRgbF(1.0f, 0.62f, 0.32f));
    return gradient;
}

// Eight points clockwise from the top, far tips alternating with near notches: at size 100 the
// tips lie 32 from the centre, the notches 8 across and 8 up or down.
QPolygonF sparkle(int size) {
    const qreal centre = size / 2.0;
    const qreal outer = size * 0.32;
    const qreal inner = size * 0.08;
    return QPolygonF({{centre, centre - outer},
                      {centre + inner, centre - inner},
                      {centre + outer, centre},
                      {centre + inner, centre + inner},
                      {centre, centre + outer},
                      {centre - inner, centre + inner},
                      {centre - outer, centre},
                      {centre - inner, centre - inner}});
}

}  // namespace

QImage render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), aurora(size));
    // Without this the default black pen would outline the star.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(sparkle(size));
    return image;
}

QIcon icon() {
    QIcon result;
    for (const int size : {16, 22, 32, 48, 64})
        result.addPixmap(QPixmap::fromImage(render(size)));
    return result;
}

}  // namespace AuroraIcon
