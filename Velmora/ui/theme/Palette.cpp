#include "ui/theme/Palette.h"

#include "ui/Look.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeChanges.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace {
// What white text on a fill needs (4.5:1), with a little to spare for the blending of edges.
constexpr double whiteTextLuminance = 0.175;

double luminance(const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
}

namespace Palette {

bool isDark() {
    const QPalette system = QGuiApplication::palette();
    return system.color(QPalette::Window).lightness() < system.color(QPalette::WindowText).lightness();
}

QColor user() {
    return ai();
}

QColor ai() {
    return AppTheme::current().accent();
}

// Opaque and darker than the accent, as far as white text on it needs, in any theme.
QColor userBubble() {
    return underWhiteText(AppTheme::current().accent());
}

QColor underWhiteText(const QColor& colour) {
    QColor fill = colour;
    for (float shade = 0.95f; luminance(fill) > whiteTextLuminance && shade > 0; shade -= 0.05f)
        fill = QColor::fromRgbF(colour.redF() * shade, colour.greenF() * shade, colour.blueF() * shade, colour.alphaF());
    return fill;
}

QColor aiBubble() {
    return Look::frost();
}

QList<QColor> aiGradient() {
    const std::array<QColor, 3> glows = AppTheme::current().glows();
    return {glows[0], glows[1]};
}

QColor partner() {
    return AppTheme::current().glows()[2];
}

void onThemeChange(QObject* context, std::function<void()> recolour) {
    QObject::connect(&ThemeChanges::shared(), &ThemeChanges::changed, context, std::move(recolour));
}

QColor accentText() {
    return Look::readable(ai());
}

}
