#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The light, washed buttons of the chat's tiles and sheets: a symbol, with or without its
// title beside it. The title is always the button's accessible name.
namespace GlassButton {
enum class Shows { symbolOnly, titleAndSymbol };

// Gives a button of its own class the look, title and symbol.
void dress(QToolButton* button, const QString& title, const QString& symbol, Shows shows);
QToolButton* make(const QString& title, const QString& symbol, Shows shows, QWidget* parent);
// The same look for a destructive action: red text and symbol.
QToolButton* destructive(const QString& title, const QString& symbol, Shows shows, QWidget* parent);
}
