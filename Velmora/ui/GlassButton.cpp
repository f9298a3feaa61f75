/*
 * Dresses tool buttons in one shared look made of an ink for title and symbol and a translucent
 * wash behind them. The three entry points differ in where the button and the ink come from and
 * all end in `build`. Colours are read at the time of the call and fixed in the icon and the style
 * sheet, so nothing here follows a later palette change.
 */
#include "ui/GlassButton.h"

#include "ui/Look.h"
#include "ui/theme/Palette.h"
#include "ui/Symbols.h"

#include <QToolButton>
#include <algorithm>

namespace {
constexpr int symbolSize = 16;

QString style(const QColor& ink) {
    const QColor wash = Palette::aiBubble();
    QColor hover = wash;
    // Hovering makes the wash 2.2 times as opaque, up to fully opaque: an alpha of 0.3 becomes
    // 0.66, and 0.5 would give 1.1 and is held at 1.
    hover.setAlphaF(std::min(1.0f, wash.alphaF() * 2.2f));
    return QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 12px;"
                          " padding: 5px 9px; }"
                          "QToolButton:hover { background: %3; }"
                          "QToolButton:disabled { color: %4; }")
        .arg(ink.name(QColor::HexArgb), wash.name(QColor::HexArgb), hover.name(QColor::HexArgb),
             QColor(ink.red(), ink.green(), ink.blue(), 90).name(QColor::HexArgb));
}

QToolButton* build(QToolButton* button, const QString& title, const QString& symbol, GlassButton::Shows shows,
                   const QColor& ink) {
    button->setText(title);
    // Set for symbol-only buttons too, where the title is not seen.
    button->setAccessibleName(title);
    button->setIcon(Symbols::icon(symbol, symbolSize, ink, button->devicePixelRatioF()));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setToolButtonStyle(shows == GlassButton::Shows::symbolOnly ? Qt::ToolButtonIconOnly
                                                                       : Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(style(ink));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
}

namespace GlassButton {

void dress(QToolButton* button, const QString& title, const QString& symbol, Shows shows) {
    // Takes the ink from the button's own palette, where `make` asks the parent's.
    build(button, title, symbol, shows, button->palette().color(QPalette::WindowText));
}

QToolButton* make(const QString& title, const QString& symbol, Shows shows, QWidget* parent) {
    return build(new QToolButton(parent), title, symbol, shows, parent->palette().color(QPalette::WindowText));
}

QToolButton* destructive(const QString& title, const QString& symbol, Shows shows, QWidget* parent) {
    return build(new QToolButton(parent), title, symbol, shows, Look::failure());
}

}
