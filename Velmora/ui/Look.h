#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// Text styles and the muted text colours shared by the screens, relative to the system's
// font and palette.
namespace Look {
enum class TextStyle { body, callout, footnote, caption, caption2, title3, title2 };

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
QColor secondary();  // text colour for lesser lines
QColor tertiary();   // text colour for the least important lines
// A flat button washed in a tint, for the chips under an answer; `box` adds the padding
// and sizes of the chip.
QString tintedButtonStyle(const QColor& tint, int radius, const QString& box);
// Sets the colour of a widget's text (and of its icons drawn from the palette).
void setForeground(QWidget* widget, const QColor& color);
}
