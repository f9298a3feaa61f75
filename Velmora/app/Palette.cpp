/*
 * Builds each colour anew on every call, so the bubbles follow a changed system palette.
 */
#include "app/Palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
QColor fromUnit(double red, double green, double blue, double alpha = 1.0) {
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}
}

namespace Palette {

// Judges by the palette itself: dark is a window background less light than its text; equal
// lightness counts as light.
bool isDark() {
    const QPalette system = QGuiApplication::palette();
    return system.color(QPalette::Window).lightness() < system.color(QPalette::WindowText).lightness();
}

QColor user() {
    return ai();
}

QColor ai() {
    return fromUnit(0.82, 0.36, 0.86);
}

// Opaque, so that white text on it stays readable on a light window as well.
QColor userBubble() {
    return isDark() ? fromUnit(0.60, 0.25, 0.64) : fromUnit(0.70, 0.28, 0.75);
}

QColor aiBubble() {
    // Nearly transparent, so the window's own colour shows through.
    return isDark() ? fromUnit(1, 1, 1, 0.08) : fromUnit(0, 0, 0, 0.05);
}

QList<QColor> aiGradient() {
    return {fromUnit(1.0, 0.36, 0.64), fromUnit(0.55, 0.27, 0.96)};
}

}
