#include "ui/Announcer.h"

#include "ui/Accessibility.h"
#include "ui/AccessibleTraffic.h"
#include "ui/NoticeTiming.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>
#include <QTimer>
#include <utility>

namespace {
// Long enough for Orca to have read a notice told into a calm queue.
constexpr int judgedAfterMs = 1000;
// The notice's own name and showing.
constexpr int ownEvents = 2;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(this, QAccessible::Notification);
    AccessibleTraffic::install();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Announcer::tellWhenHeard);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Announcer::windowChanged);
    m_activeSince.start();
    // Never on screen: shown with its window, it would be spoken empty.
    hide();
}

// Without a screen reader there is nothing to wait for.
void Announcer::say(const QString& text) {
    if (text.isEmpty())
        return;
    if (!QAccessible::isActive()) {
        tell({text});
        return;
    }
    if (m_waiting.isEmpty())
        m_waitingSince.start();
    m_waiting.append({text});
    tellWhenHeard();
}

void Announcer::tellWhenHeard() {
    if (m_waiting.isEmpty())
        return;
    const NoticeTiming::Moment moment{.windowActive = window()->isActiveWindow(),
                                      .sinceActivationMs = int(m_activeSince.elapsed()),
                                      .recentEvents = AccessibleTraffic::eventsWithin(NoticeTiming::recentMs),
                                      .quietMs = AccessibleTraffic::quietFor(),
                                      .waitedMs = int(m_waitingSince.elapsed())};
    const std::optional<int> wait = NoticeTiming::waitMs(moment);
    if (!wait)
        return;
    if (*wait > 0) {
        m_timer->start(*wait);
        return;
    }
    for (const Told& told : std::exchange(m_waiting, {}))
        tell(told);
}

// The text is the notification's name; showing it again is what makes Orca speak it.
void Announcer::tell(const Told& told) {
    setAccessibleName(told.text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit said(told.text);
    if (told.again || !QAccessible::isActive())
        return;
    m_windowLeft = false;
    QTimer::singleShot(judgedAfterMs, this, [this, told] { judge(told); });
}

void Announcer::judge(const Told& told) {
    const int eventsSince = AccessibleTraffic::eventsWithin(judgedAfterMs) - ownEvents;
    if (!NoticeTiming::mayBeLost(m_windowLeft || !window()->isActiveWindow(), eventsSince))
        return;
    if (m_waiting.isEmpty())
        m_waitingSince.start();
    m_waiting.append({told.text, true});
    tellWhenHeard();
}

// A window just activated is where Orca turns next; a text waits until it has.
void Announcer::windowChanged() {
    m_activeSince.restart();
    if (!window()->isActiveWindow()) {
        m_windowLeft = true;
        return;
    }
    m_waitingSince.restart();
    if (!m_waiting.isEmpty())
        tellWhenHeard();
}
