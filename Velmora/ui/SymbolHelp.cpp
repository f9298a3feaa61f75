/*
 * Sets a control's tooltip and accessible name together, and its accessible description when it
 * has a label of its own.
 */
#include "ui/SymbolHelp.h"

#include "ui/Accessibility.h"

#include <QWidget>

namespace SymbolHelp {

void set(QWidget* control, const QString& help) {
    control->setToolTip(help);
    Accessibility::setName(control, help);
}

void set(QWidget* control, const QString& help, const QString& label) {
    control->setToolTip(help);
    Accessibility::setName(control, label);
    Accessibility::setDescription(control, help);
}

}
