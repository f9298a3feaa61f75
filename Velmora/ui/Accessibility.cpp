#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

namespace {
const char* const roleProperty = "velmoraAccessibleRole";
const char* const purposeProperty = "velmoraNamedByPurpose";
const char* const checkedProperty = "velmoraAccessibleChecked";
const char* const tabsProperty = "velmoraTabsFocusedWithBar";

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
// shown, its one child the list it opens while the list is open. A closed list keeps its
// current entry, which Qt reports focused, and a screen reader would find it beside the box.
class PurposeComboAccessible : public QAccessibleWidget {
public:
    explicit PurposeComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && box()->accessibleName().isEmpty()))
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return box()->view()->isVisible() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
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

// A plain widget that hands its focus on: a scroll area's viewport, a tab widget's frame. Qt
// reports it focused beside the widget that takes the keys, and a screen reader finds two
// focused objects; only the widget that takes the keys is.
class HandsOnFocusAccessible : public QAccessibleWidget {
public:
    explicit HandsOnFocusAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = QApplication::focusWidget() == widget();
        return state;
    }
};

bool handsOnFocus(QWidget* widget) {
    return widget->focusProxy()
        && (widget->metaObject() == &QWidget::staticMetaObject || widget->metaObject() == &QTabWidget::staticMetaObject);
}

// One tab of a bar set up below: the open one is selected, and focused while the bar has
// the keyboard.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageTabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QString name = m_bar->accessibleTabName(m_index);
            return name.isEmpty() ? m_bar->tabText(m_index) : name;
        }
        return kind == QAccessible::Description ? m_bar->tabToolTip(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool open = m_index == m_bar->currentIndex();
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        state.focused = open && m_bar->hasFocus();
        state.selectable = true;
        state.selected = open;
        state.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && isValid())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar whose children are its tabs, named after the open one as Qt names it.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (!m_tabs.contains(index))
            m_tabs.insert(index, QAccessible::registerAccessibleInterface(new PageTabAccessible(bar(), index)));
        return QAccessible::accessibleInterface(m_tabs.value(index));
    }

    int indexOfChild(const QAccessibleInterface* tab) const override {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == tab)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = bar()->mapFromGlobal(QPoint(x, y));
        const int index = bar()->tabAt(point);
        return index < 0 ? nullptr : child(index);
    }

    QAccessibleInterface* focusChild() const override {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

    // The open tab carries the focus; the bar reporting it too would be a second focused object.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (focusChild())
            state.focused = false;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && bar()->accessibleName().isEmpty()) {
            const QAccessibleInterface* open = child(bar()->currentIndex());
            return open ? open->text(QAccessible::Name) : QString();
        }
        return QAccessibleWidget::text(kind);
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

// Qt tells a screen reader that the bar took the keyboard; the open tab, which says it is
// focused, is told right after.
class TabFocusForwarder : public QObject {
public:
    explicit TabFocusForwarder(QTabBar* bar) : QObject(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, &TabFocusForwarder::announceOpenTab, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void announceOpenTab() {
        auto* bar = static_cast<QTabBar*>(parent());
        if (!bar->hasFocus() || bar->currentIndex() < 0)
            return;
        QAccessibleEvent focus(bar, QAccessible::Focus);
        focus.setChild(bar->currentIndex());
        QAccessible::updateAccessibility(&focus);
    }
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
    auto* bar = qobject_cast<QTabBar*>(widget);
    if (bar && bar->property(tabsProperty).toBool())
        return new TabBarAccessible(bar);
    if (handsOnFocus(widget))
        return new HandsOnFocusAccessible(widget);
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

void focusTabsWithBar(QTabBar* bar) {
    installFactory();
    bar->setProperty(tabsProperty, true);
    replaceEarlierInterface<TabBarAccessible>(bar);
    bar->installEventFilter(new TabFocusForwarder(bar));
}

void setName(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescription(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

}
