#include "ui/theme/Palette.h"

#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeChanges.h"

#include <QGuiApplication>
#include <QPalette>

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

// Opaque and darker than the accent, so that white text on it stays readable on a light
// window and over the backdrop as well.
QColor userBubble() {
    const QColor accent = AppTheme::current().accent();
    const float shade = isDark() ? 0.73f : 0.86f;
    return QColor::fromRgbF(accent.redF() * shade, accent.greenF() * shade, accent.blueF() * shade);
}

// Frosted on a light palette, so that text over the bright backdrop stays readable.
QColor aiBubble() {
    return isDark() ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(1, 1, 1, 0.55f);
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

}
