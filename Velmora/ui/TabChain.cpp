#include "ui/TabChain.h"

#include <QWidget>

namespace {
void collect(QWidget* widget, QList<QWidget*>& controls) {
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (!inner || inner->isWindow())
            continue;
        if (inner->focusPolicy() & Qt::TabFocus)
            controls.append(inner);
        collect(inner, controls);
    }
}

void chain(const QList<QWidget*>& controls) {
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}
}

namespace TabChain {

void followTree(QWidget* root) {
    QList<QWidget*> controls;
    collect(root, controls);
    chain(controls);
}

void placeAfter(QWidget* anchor, QWidget* block) {
    QList<QWidget*> before;
    collect(anchor, before);
    QList<QWidget*> controls{before.isEmpty() ? anchor : before.last()};
    collect(block, controls);
    chain(controls);
}

}
