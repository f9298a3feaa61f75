#include "ui/Look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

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
}

namespace Look {

QFont font(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale(style));
    font.setWeight(weight);
    return font;
}

QColor secondary() {
    return textWithAlpha(0.62);
}

QColor tertiary() {
    return textWithAlpha(0.42);
}

QString tintedButtonStyle(const QColor& tint, int radius, const QString& box) {
    return QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 0.14); border: none;"
                          " border-radius: %5px; %6 }"
                          "QPushButton:hover { background: rgba(%2, %3, %4, 0.24); }")
        .arg(tint.name())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue())
        .arg(radius)
        .arg(box);
}

void setForeground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

}
