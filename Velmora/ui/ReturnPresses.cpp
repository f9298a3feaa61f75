/*
 * An event filter on the application turns a plain Return or Enter press into a click of the
 * focused button. Whatever it does not handle goes on to its receiver.
 */
#include "ui/ReturnPresses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool takesReturnItself(const QAbstractButton* button) {
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return true;
    // A default or autoDefault push button already clicks on Return in its own key handling.
    const auto* push = qobject_cast<const QPushButton*>(button);
    return push && (push->autoDefault() || push->isDefault());
}

class Filter : public QObject {
public:
    explicit Filter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries KeypadModifier, so that one is masked out; with Ctrl or
        // Shift held the key passes through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || takesReturnItself(button))
            return false;
        button->click();
        return true;
    }
};

Filter* instance = nullptr;
}

namespace ReturnPresses {

void install() {
    if (!instance) {
        instance = new Filter(qApp);
        qApp->installEventFilter(instance);
    }
}

}
