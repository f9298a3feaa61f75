/*
 * Derives fonts, text colours and style sheets from the application's font and palette. Its core
 * is `readable`, which shifts a colour until it stands out from the least favourable backdrop
 * assumed behind the frost; plain text, failures and placeholders go through it. Everything is
 * worked out at the call, so callers must ask again after a palette change.
 */
#include "ui/Look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
qreal scale(Look::TextStyle style) {
    switch (style) {
    case Look::TextStyle::body:
        return 1.0;
    case Look::TextStyle::callout:
        return 0.94;
    case Look::TextStyle::footnote:
        return 0.88;
    case Look::TextStyle::caption:
        return 0.85;
    case Look::TextStyle::caption2:
        return 0.8;
    case Look::TextStyle::title3:
        return 1.3;
    case Look::TextStyle::title2:
        return 1.5;
    }
    return 1.0;
}

QColor textWithAlpha(qreal alpha) {
    QColor color = QApplication::palette().color(QPalette::WindowText);
    color.setAlphaF(float(alpha));
    return color;
}

// Text aims a little above the 4.5:1 that small text needs, for the blending of its edges.
constexpr double wantedContrast = 4.7;
// No backdrop is darker than this grey in the light look, nor brighter in the dark look.
constexpr float lightBackdropFloor = 0.25f;
constexpr float darkBackdropCeiling = 0.45f;

// Judged by the palette itself: the look is dark when the window is darker than its text.
bool isDark() {
    const QPalette system = QApplication::palette();
    return system.color(QPalette::Window).lightness() < system.color(QPalette::WindowText).lightness();
}

// Undoes the sRGB curve, since luminance must be summed from linear light.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The order of the two does not matter: equal colours give 1, black and white 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` laid over an opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

QColor mixed(const QColor& from, const QColor& to, float t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}
}

namespace Look {

QFont font(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    // With an application font of 10 points, a footnote gets 8.8 and a title2 15.
    font.setPointSizeF(font.pointSizeF() * scale(style));
    font.setWeight(weight);
    return font;
}

// Strong enough to read on the frosted fills over the backdrop, in the light and the dark look.
QColor secondary() {
    // Still translucent: what it looks like depends on what lies below, unlike the opaque result
    // of `readable`.
    return textWithAlpha(0.8);
}

QColor tertiary() {
    return textWithAlpha(0.74);
}

QColor frost() {
    // `readable` reckons with this fill, so changing it also shifts the text colours.
    return isDark() ? QColor::fromRgbF(0, 0, 0, 0.3f) : QColor::fromRgbF(1, 1, 1, 0.72f);
}

QColor readable(const QColor& colour) {
    // The hardest case for the text: in the light look, white at 0.72 over grey 0.25 gives 0.79;
    // in the dark look, black at 0.3 over grey 0.45 gives 0.315.
    const float grey = isDark() ? darkBackdropCeiling : lightBackdropFloor;
    const QColor background = over(frost(), QColor::fromRgbF(grey, grey, grey));
    // A translucent colour is judged as it would appear on that background, and the result is
    // opaque.
    const QColor start = over(colour, background);
    const QColor end = isDark() ? QColor(Qt::white) : QColor(Qt::black);
    QColor shown = start;
    // Moves towards black or white in steps of 5% and stops at the first that reaches the
    // contrast, keeping as much of the hue as it can. A colour that already passes is not shifted.
    for (float t = 0.05f; contrast(shown, background) < wantedContrast && t <= 1.0f; t += 0.05f)
        shown = mixed(start, end, t);
    return shown;
}

QColor text() {
    return readable(QApplication::palette().color(QPalette::WindowText));
}

QColor failure() {
    return readable(QColor::fromRgbF(0.86f, 0.2f, 0.18f));
}

QString chipButtonStyle(const QColor& ink, const QColor& fill, int radius, const QString& box) {
    // Nine parts fill and one part ink, with the fill's own alpha: black ink on white hovers at
    // 0.9 grey. `box` goes into the button's rule as it is, so it must hold complete style
    // declarations.
    const QColor hover = QColor::fromRgbF(fill.redF() * 0.9f + ink.redF() * 0.1f, fill.greenF() * 0.9f + ink.greenF() * 0.1f,
                                          fill.blueF() * 0.9f + ink.blueF() * 0.1f, fill.alphaF());
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px; %4 }"
                          "QPushButton:hover { background: %5; }")
        .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb), QString::number(radius), box,
             hover.name(QColor::HexArgb));
}

void setForeground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Labels, input fields and buttons take their text colour from different roles, so all three
    // are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setReadablePlaceholder(QWidget* input) {
    QPalette palette = input->palette();
    // The secondary colour is translucent, so it is made opaque and strong enough first.
    palette.setColor(QPalette::PlaceholderText, readable(secondary()));
    input->setPalette(palette);
}

}
