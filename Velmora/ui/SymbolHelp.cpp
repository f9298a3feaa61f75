#include "ui/SymbolHelp.h"

#include <QWidget>

namespace SymbolHelp {

void set(QWidget* control, const QString& help) {
    control->setToolTip(help);
    control->setAccessibleName(help);
}

}
