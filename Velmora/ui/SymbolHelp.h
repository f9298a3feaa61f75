#pragma once

#include <QString>

class QWidget;

// A control that shows only a symbol: its help text is the tooltip and, for a screen
// reader, also its name.
namespace SymbolHelp {
void set(QWidget* control, const QString& help);
}
