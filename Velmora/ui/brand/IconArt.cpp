/*
 * Draws the icon art in layers: the brand mesh, a blurred glow, then a white card with gradient
 * sparkles on its shadow. Measures are given on a 1024-unit canvas and scaled by the side of the
 * square being painted. The widget paints at its own phase in the largest centred square, while
 * iconImage() renders phase 0 into an image with rounded corners.
 */
#include "ui/brand/IconArt.h"

#include "ui/Blur.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/brand/Brand.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr qreal canvas = 1024;
// The icon shape's corner, as the splash clips the art: 34 of 150.
constexpr qreal iconCornerShare = 34.0 / 150.0;

void paintGlow(QPainter& painter, const QPointF& centre, qreal s) {
    const qreal diameter = 640 * s;
    // The glow sits up and to the left of the centre: on a canvas at full size it spans 12 to 652
    // across and -48 to 592 down, past the top edge.
    const QRectF circle(centre.x() - diameter / 2 - 180 * s, centre.y() - diameter / 2 - 240 * s, diameter, diameter);
    Blur::paintBlurred(painter, circle, 140 * s / 2, [&](QPainter& inner) {
        inner.setPen(Qt::NoPen);
        inner.setBrush(QColor::fromRgbF(1, 1, 1, 0.22f));
        inner.drawEllipse(circle);
    });
}

QImage gradientSparkles(qreal side, qreal ratio) {
    const int pixels = std::max(1, qRound(side * ratio));
    // Only the symbol's alpha matters, since SourceIn replaces its white with the gradient and
    // keeps its coverage. That needs a format with an alpha channel.
    QImage symbol = Symbols::pixmap(QStringLiteral("sparkles"), pixels, Qt::white, 1.0).toImage()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&symbol);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, symbol.width(), symbol.height());
    gradient.setColorAt(0, Brand::purple());
    gradient.setColorAt(0.5, Brand::pink());
    gradient.setColorAt(1, Brand::orange());
    painter.fillRect(symbol.rect(), gradient);
    painter.end();
    // Set after the fill, whose gradient and rectangle are measured in image pixels.
    symbol.setDevicePixelRatio(ratio);
    return symbol;
}

void paintCard(QPainter& painter, const QPointF& centre, qreal s) {
    const QRectF card(centre.x() - 300 * s, centre.y() - 235 * s - 10 * s, 600 * s, 470 * s);
    const QPainterPath outline = Surface::shape(card, {150 * s, 150 * s, 150 * s, 34 * s});
    // The shadow is the card's outline moved down by 24 units, and must be painted before the card
    // that covers it.
    Blur::paintBlurred(painter, outline.boundingRect().translated(0, 24 * s), 40 * s / 2, [&](QPainter& inner) {
        inner.setPen(Qt::NoPen);
        inner.setBrush(QColor::fromRgbF(0, 0, 0, 0.28f));
        inner.drawPath(outline.translated(0, 24 * s));
    });
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.97f));
    painter.drawPath(outline);
    const qreal symbolSide = 250 * s;
    const QRectF symbolArea(card.center().x() - symbolSide / 2, card.center().y() - symbolSide / 2, symbolSide, symbolSide);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The symbol is rendered at the pixels it will cover: a side of 250 at device ratio 2 and
    // painter scale 1 takes 500.
    painter.drawImage(symbolArea, gradientSparkles(symbolSide, ratio * painter.worldTransform().m11()));
}
}

IconArt::IconArt(double phase, QWidget* parent) : QWidget(parent), m_phase(phase) {}

QRectF IconArt::fittedSquare(const QRectF& area) {
    // An area of 300 by 200 gives a side of 200 starting at x = 50.
    const qreal side = std::min(area.width(), area.height());
    return {area.center().x() - side / 2, area.center().y() - side / 2, side, side};
}

void IconArt::paint(QPainter& painter, const QRectF& square, double phase) {
    const qreal s = square.width() / canvas;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Each layer covers the one before, so the order counts. Nothing is clipped to the square
    // here; that is left to the caller.
    Brand::paintMesh(painter, square, phase);
    paintGlow(painter, square.center(), s);
    paintCard(painter, square.center(), s);
    painter.restore();
}

QImage IconArt::iconImage(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and those outside the clipped corners are not painted
    // later.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, pixels, pixels);
    // At 150 pixels the corner radius is 34. The clip outlasts the save and restore inside
    // paint().
    painter.setClipPath(Surface::shape(square, Surface::Corners::all(pixels * iconCornerShare)));
    paint(painter, square, 0);
    return image;
}

void IconArt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, fittedSquare(rect()), m_phase);
}
