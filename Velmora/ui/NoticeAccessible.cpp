/*
 * Gives widgets of class Announcer an accessible interface with the notification role, through a
 * factory that Qt asks by class name. A query for the name is reported to ScreenReaderQueries
 * before the text is returned.
 */
#include "ui/NoticeAccessible.h"

#include "ui/ScreenReaderQueries.h"

#include <QWidget>

namespace {
QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    // A null answer lets Qt go on to its other factories.
    if (className != QLatin1String("Announcer"))
        return nullptr;
    return new NoticeAccessible(static_cast<QWidget*>(object));
}
}

NoticeAccessible::NoticeAccessible(QWidget* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

void NoticeAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

QString NoticeAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name)
        ScreenReaderQueries::shared().note(object());
    return QAccessibleWidget::text(kind);
}
