#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace {
const char* const roleProperty = "velmoraAccessibleRole";
const char* const purposeProperty = "velmoraNamedByPurpose";
const char* const checkedProperty = "velmoraAccessibleChecked";

// A widget with the role set for it. One shown as a button, a check box or a radio button
// is pressed as Space presses it.
class RoleAccessible : public QAccessibleWidget {
public:
    explicit RoleAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override { return QAccessible::Role(widget()->property(roleProperty).toInt()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant checked = widget()->property(checkedProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (!spaceAction().isEmpty())
            names.prepend(spaceAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (spaceAction().isEmpty() || actionName != spaceAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(widget(), &space);
        }
    }

private:
    // The action Space carries out on a widget of this role, if any.
    QString spaceAction() const {
        switch (role()) {
        case QAccessible::Button:
        case QAccessible::RadioButton:
            return pressAction();
        case QAccessible::CheckBox:
            return toggleAction();
        default:
            return {};
        }
    }
};

// A non-editable combo box: its accessible name is the one set on it, its value the entry
// shown, its one child the list it opens.
class PurposeComboAccessible : public QAccessibleWidget {
public:
    explicit PurposeComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && box()->accessibleName().isEmpty()))
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName != showMenuAction() && actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(roleProperty).isValid())
        return new RoleAccessible(widget);
    auto* box = qobject_cast<QComboBox*>(widget);
    if (box && box->property(purposeProperty).toBool())
        return new PurposeComboAccessible(box);
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

// An interface Qt made before the widget was set up here (an event while it was being
// built asks for one) is dropped, so that the next question gets ours.
template <typename Ours>
void replaceEarlierInterface(QWidget* widget) {
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current && !dynamic_cast<Ours*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}
}

namespace Accessibility {

void setRole(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(roleProperty, int(role));
    replaceEarlierInterface<RoleAccessible>(widget);
}

void setChecked(QWidget* widget, bool checked) {
    const QVariant before = widget->property(checkedProperty);
    widget->setProperty(checkedProperty, checked);
    if (before.isValid() && before.toBool() == checked)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void nameByPurpose(QComboBox* box) {
    installFactory();
    box->setProperty(purposeProperty, true);
    replaceEarlierInterface<PurposeComboAccessible>(box);
}

}
