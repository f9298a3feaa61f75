/*
 * Draws the logo from one height: a mark of four rounded bars, then a row of text runs. The
 * helpers in the unnamed namespace hold the geometry, the fonts and the runs; logoSize measures
 * with them and paint draws with them, so both must use the same numbers. pixmap joins the two,
 * sizing a transparent picture by logoSize and painting into it at the origin.
 */
#include "ui/brand/KelvaroLogo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
struct Bar {
    bool orange;
    qreal opacity;
    qreal shift;  // in units
};
constexpr Bar bars[] = {{true, 1.0, 0}, {false, 0.85, 8}, {true, 0.55, 0}, {false, 0.3, 8}};
// In units of a seventieth of the height: four bars of 13 and three gaps of 6 make 70. markWidth
// is a bar plus the largest shift, 58 + 8. A change here also touches the 70 in logoSize and
// paint.
constexpr qreal barWidth = 58, barHeight = 13, barGap = 6, barRadius = 3, markWidth = 66;

QFont wordFont(qreal height) {
    QFont font;
    // Qt takes only pixel sizes above zero, so a tiny height still gets 1. A height of 20 gives 14
    // here and 10 for the suffix.
    font.setPixelSize(std::max(1, qRound(0.72 * height)));
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return font;
}

QFont suffixFont(qreal height) {
    QFont font = wordFont(height);
    font.setPixelSize(std::max(1, qRound(0.5 * height)));
    return font;
}

struct Run {
    QString text;
    bool suffix;
};

QList<Run> runs() {
    return {{QStringLiteral("Kelv"), false}, {QStringLiteral("aro"), false}, {QStringLiteral("."), false},
            {QStringLiteral("Studio"), true}};
}

// Adds up the same advances paint steps by; a font changed in only one of them would make the logo
// overrun its size.
qreal textWidth(qreal height) {
    qreal width = 0;
    for (const Run& run : runs())
        width += QFontMetricsF(run.suffix ? suffixFont(height) : wordFont(height)).horizontalAdvance(run.text);
    return width;
}

QColor withOpacity(QColor colour, qreal opacity) {
    // Scales the alpha the colour already has, so a translucent ink stays translucent in
    // proportion.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}
}

namespace KelvaroLogo {

QColor orange() { return QColor(245, 166, 35); }
QColor light() { return QColor(232, 244, 248); }
QColor navy() { return QColor(13, 31, 45); }

QString accessibleLabel() {
    return QStringLiteral("Kelvaro Studio");
}

QColor ink(bool onDark, bool darkScheme) {
    return onDark || darkScheme ? light() : navy();
}

QSizeF logoSize(qreal height) {
    const qreal unit = height / 70;
    return {markWidth * unit + 0.38 * height + textWidth(height), height};
}

void paint(QPainter& painter, const QPointF& topLeft, qreal height, const QColor& ink) {
    const qreal unit = height / 70;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    qreal y = topLeft.y();
    for (const Bar& bar : bars) {
        painter.setBrush(withOpacity(bar.orange ? orange() : ink, bar.opacity));
        painter.drawRoundedRect(QRectF(topLeft.x() + bar.shift * unit, y, barWidth * unit, barHeight * unit),
                                barRadius * unit, barRadius * unit);
        y += (barHeight + barGap) * unit;
    }
    // The runs share one baseline, centred on the logo's height by the word's font.
    const QFontMetricsF word(wordFont(height));
    // Puts the middle between ascent and descent at half the height: with height 70, ascent 48 and
    // descent 12 the baseline is 35 + 18 = 53, and the text spans 5 to 65.
    const qreal baseline = topLeft.y() + height / 2 + (word.ascent() - word.descent()) / 2;
    qreal x = topLeft.x() + markWidth * unit + 0.38 * height;
    // Matched to runs() by position, so a new run needs its colour here, or the index runs past
    // the end.
    const QColor colours[] = {ink, orange(), withOpacity(ink, 0.4), ink};
    int index = 0;
    for (const Run& run : runs()) {
        const QFont font = run.suffix ? suffixFont(height) : wordFont(height);
        painter.setFont(font);
        painter.setPen(colours[index++]);
        painter.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(font).horizontalAdvance(run.text);
    }
    painter.restore();
}

QPixmap pixmap(qreal height, const QColor& ink, qreal devicePixelRatio) {
    // toSize rounds to the nearest pixel; the extra one keeps a fraction that was rounded down
    // from being cut off.
    const QSize pixels = (logoSize(height) * devicePixelRatio).toSize() + QSize(1, 1);
    QPixmap picture(pixels);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QPointF(0, 0), height, ink);
    return picture;
}

}
