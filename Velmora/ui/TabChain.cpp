/*
 * Rebuilds parts of a window's tab order. collect() lists the controls below a widget that take
 * Tab focus, each parent before its children, and chain() links neighbours in that list; the
 * public functions differ in what they put before and into it.
 */
#include "ui/TabChain.h"

#include <QWidget>

namespace {
void collect(QWidget* widget, QList<QWidget*>& controls) {
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        // A child window has a focus chain of its own.
        if (!inner || inner->isWindow())
            continue;
        if (inner->focusPolicy() & Qt::TabFocus)
            controls.append(inner);
        collect(inner, controls);
    }
}

QWidget* controlBefore(QWidget* owner) {
    // The chain is a ring: coming back to the owner means that no control was found.
    for (QWidget* widget = owner->previousInFocusChain(); widget && widget != owner; widget = widget->previousInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !owner->isAncestorOf(widget))
            return widget;
    }
    return nullptr;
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
    // An anchor with no controls inside stands in for them itself.
    QList<QWidget*> controls{before.isEmpty() ? anchor : before.last()};
    collect(block, controls);
    chain(controls);
}

void placeInOwner(QWidget* owner, const QList<QWidget*>& parts) {
    QList<QWidget*> controls;
    if (QWidget* before = controlBefore(owner))
        controls.append(before);
    for (QWidget* part : parts) {
        // collect() leaves out the widget it is given, so the part is added here.
        if (part->focusPolicy() & Qt::TabFocus)
            controls.append(part);
        collect(part, controls);
    }
    chain(controls);
}

}
