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
// The frosted fill that text over the themed backdrop stands on: white in the light look,
// a shade in the dark one.
QColor frost();
// The colour moved towards black (light look) or white (dark look) until it reads at least
// 4.5:1 on the frost, wherever the backdrop under it is darkest or brightest; opaque.
QColor readable(const QColor& colour);
// Main text on the frost.
QColor text();
// The red of failure lines, readable on the frost.
QColor failure();
// A flat button of `ink` on `fill`, washed in the ink under the pointer, for the chips under
// an answer; `box` adds the padding and sizes of the chip.
QString chipButtonStyle(const QColor& ink, const QColor& fill, int radius, const QString& box);
// Sets the colour of a widget's text (and of its icons drawn from the palette).
void setForeground(QWidget* widget, const QColor& color);
// Gives an input's placeholder the secondary ink, readable on the frost: the style's
// placeholder grey reads below 4.5:1.
void setReadablePlaceholder(QWidget* input);
}
