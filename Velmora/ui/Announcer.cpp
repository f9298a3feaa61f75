#include "ui/Announcer.h"

#include "ui/AccessibleTraffic.h"
#include "ui/NoticeAccessible.h"
#include "ui/NoticeTiming.h"
#include "ui/ScreenReaderQueries.h"
#include "ui/TextAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {
// Orca reads a notice told into a calm queue well within this.
constexpr int takenWithinMs = 4000;
// Past this the notice goes though the field with the focus was not asked for its text: Orca
// may have skipped the focus, or nobody reads it.
constexpr int longestFocusWaitMs = 15000;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    NoticeAccessible::install();
    TextAccessible::install();
    AccessibleTraffic::install();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Announcer::tellWhenHeard);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Announcer::windowChanged);
    connect(&ScreenReaderQueries::shared(), &ScreenReaderQueries::asked, this, &Announcer::asked);
    m_activeSince.start();
    // Never on screen: shown with its window, it would be spoken empty.
    hide();
}

// Without a screen reader there is nothing to wait for.
void Announcer::say(const QString& text) {
    if (text.isEmpty())
        return;
    if (!readerListens()) {
        tell({text});
        return;
    }
    if (m_waiting.isEmpty())
        m_waitingSince.start();
    m_waiting.append({text});
    tellWhenHeard();
}

void Announcer::tellWhenHeard() {
    if (m_waiting.isEmpty() || !window()->isActiveWindow())
        return;
    if (awaitsFocusQuery()) {
        m_timer->start(int(longestFocusWaitMs - m_activeSince.elapsed()));
        return;
    }
    // Once Orca asked for the focus, what the app sent before has been read.
    const int since = m_focusAsked ? int(m_focusAskedAt.elapsed()) : NoticeTiming::recentMs;
    const NoticeTiming::Moment moment{.windowActive = true,
                                      .sinceActivationMs = m_focusAsked ? NoticeTiming::recentMs : int(m_activeSince.elapsed()),
                                      .recentEvents = AccessibleTraffic::eventsWithin(std::min(since, NoticeTiming::recentMs)),
                                      .quietMs = AccessibleTraffic::quietFor(),
                                      .waitedMs = int(m_waitingSince.elapsed())};
    const int wait = NoticeTiming::waitMs(moment).value_or(0);
    if (wait > 0) {
        m_timer->start(wait);
        return;
    }
    m_timer->stop();
    for (const Told& told : std::exchange(m_waiting, {}))
        tell(told);
}

// The field with the focus is asked for its text once Orca has read the window's return.
bool Announcer::awaitsFocusQuery() const {
    QWidget* focus = QApplication::focusWidget();
    if (m_focusAsked || !focus || focus->window() != window() || m_activeSince.elapsed() >= longestFocusWaitMs)
        return false;
    return dynamic_cast<TextAccessible*>(QAccessible::queryAccessibleInterface(focus)) != nullptr;
}

// The text is the notification's name; showing it again is what makes Orca speak it.
void Announcer::tell(const Told& told) {
    setAccessibleName(told.text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit said(told.text);
    if (told.again || !readerListens())
        return;
    m_taken = false;
    QTimer::singleShot(takenWithinMs, this, [this, told] { judge(told); });
}

void Announcer::judge(const Told& told) {
    if (m_taken || accessibleName() != told.text)
        return;
    if (m_waiting.isEmpty())
        m_waitingSince.start();
    m_waiting.append({told.text, true});
    tellWhenHeard();
}

// Qt knows of a screen reader once the desktop's bridge runs; one that asked us something
// is there in any case.
bool Announcer::readerListens() const {
    return m_readerAsked || QAccessible::isActive();
}

void Announcer::asked(QObject* object) {
    m_readerAsked = true;
    if (object == this) {
        m_taken = true;
        return;
    }
    if (m_focusAsked || object != QApplication::focusWidget() || !window()->isActiveWindow())
        return;
    m_focusAsked = true;
    m_focusAskedAt.start();
    tellWhenHeard();
}

// A window just activated is where Orca turns next; a text waits until it has.
void Announcer::windowChanged() {
    m_activeSince.restart();
    m_focusAsked = false;
    if (!window()->isActiveWindow())
        return;
    m_waitingSince.restart();
    tellWhenHeard();
}
