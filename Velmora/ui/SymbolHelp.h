#pragma once

#include <QString>

class QWidget;

// A control that shows only a symbol: its help text is the tooltip and, for a screen
// reader, also its name.
namespace SymbolHelp {
void set(QWidget* control, const QString& help);
// A control with an accessibility label of its own: the label is its name, the help text
// its tooltip and its description.
void set(QWidget* control, const QString& help, const QString& label);
}
