#include "ui/Announcer.h"

#include "ui/Accessibility.h"

#include <QAccessible>

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(this, QAccessible::Notification);
    // Never on screen: shown with its window, it would be spoken empty.
    hide();
}

// The text is the notification's name; showing it again is what makes Orca speak it.
void Announcer::say(const QString& text) {
    if (text.isEmpty())
        return;
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit said(text);
}
