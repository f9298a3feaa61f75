#include "ui/SymbolHelp.h"

#include <QWidget>

namespace SymbolHelp {

void set(QWidget* control, const QString& help) {
    control->setToolTip(help);
    control->setAccessibleName(help);
}

void set(QWidget* control, const QString& help, const QString& label) {
    control->setToolTip(help);
    control->setAccessibleName(label);
    control->setAccessibleDescription(help);
}

}
