#include "ui/NewWidgetScope.h"

#include "ui/AccessibleTraffic.h"

#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QSet>
#include <QWidget>

namespace {

// Notes the widgets made while it watches. A widget under construction still reports the
// class QWidget: one that only moves to a new parent is not new.
class Births : public QObject {
public:
    QSet<const QObject*> made;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            const QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType() && child->metaObject() == &QWidget::staticMetaObject)
                made.insert(child);
        }
        return QObject::eventFilter(watched, event);
    }
};

int depth = 0;
Births* births = nullptr;
QAccessible::UpdateHandler previous = nullptr;

void deliver(QAccessibleEvent* event);

// To the handler that was there before, or to the desktop's bridge, which Qt reaches only
// while no handler is installed.
void forward(QAccessibleEvent* event) {
    if (previous) {
        previous(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&deliver);
}

void deliver(QAccessibleEvent* event) {
    if (NewWidgetScope::passes(*event))
        forward(event);
}

bool announcesItself(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Notification:
    case QAccessible::AlertMessage:
    case QAccessible::Dialog:
    case QAccessible::PopupMenu:
    case QAccessible::ToolTip:
    case QAccessible::Window:
    case QAccessible::StatusBar:
    case QAccessible::Animation:
        return true;
    default:
        return false;
    }
}

}

NewWidgetScope::NewWidgetScope() {
    if (depth++ > 0 || !qApp)
        return;
    // Under this scope's handler, which passes on to it what goes out; installed later, it
    // would be taken away with the scope.
    AccessibleTraffic::install();
    births = new Births;
    qApp->installEventFilter(births);
    previous = QAccessible::installUpdateHandler(&deliver);
}

NewWidgetScope::~NewWidgetScope() {
    if (--depth > 0 || !births)
        return;
    QAccessible::installUpdateHandler(previous);
    previous = nullptr;
    delete births;  // leaves the application's filters as it goes
    births = nullptr;
}

bool NewWidgetScope::passes(const QAccessibleEvent& event) {
    if (!births || !births->made.contains(event.object()))
        return true;
    switch (event.type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        return false;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide: {
        QAccessibleInterface* face = event.accessibleInterface();
        return face && announcesItself(face->role());
    }
    default:
        return true;
    }
}
