#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbols that messages, chips and buttons name ("envelope", "doc.text"). Each is drawn
// from the desktop's icon theme when it has an icon of that meaning, else from our own
// drawing, and always in one colour, so that chips look alike whatever the theme.
namespace Symbols {
// The freedesktop icon name tried first; empty when the naming spec has none for the symbol.
QString themeName(const QString& symbol);
// Whether our own drawing of the symbol is bundled.
bool hasDrawing(const QString& symbol);
// The symbol in `color`, `size` logical pixels square; a null pixmap for an unknown symbol.
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);
}
