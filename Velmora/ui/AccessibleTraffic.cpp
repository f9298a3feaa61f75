/*
 * Keeps the times of recent accessibility events, so that callers can ask how many went out lately
 * and how long ago the last one did. Once installed, count stands as Qt's update handler: it notes
 * the time, then passes the event on with a flag raised meanwhile.
 */
#include "ui/AccessibleTraffic.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

namespace {
// Long enough for any question asked of the count.
constexpr qint64 keptMs = 10000;

QElapsedTimer& elapsedClock() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started;
}

std::deque<qint64>& sent() {
    static std::deque<qint64> times;
    return times;
}

QAccessible::UpdateHandler before = nullptr;
bool installed = false;
bool handing = false;

void count(QAccessibleEvent* event) {
    const qint64 now = elapsedClock().elapsed();
    std::deque<qint64>& times = sent();
    times.push_back(now);
    while (!times.empty() && times.front() < now - keptMs)
        times.pop_front();
    const bool wasHanding = std::exchange(handing, true);
    if (before) {
        before(event);
    } else {
        // Qt reaches the desktop's bridge only while no handler is installed; whichever is
        // installed now (a scope in front of this one) stays so.
        const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
        // With count still installed, this call would come straight back here without end.
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(current);
    }
    handing = wasHanding;
}
}

namespace AccessibleTraffic {

void install() {
    // A second pass would store count as its own predecessor in before, and it would then call
    // itself without end.
    if (std::exchange(installed, true))
        return;
    elapsedClock();
    before = QAccessible::installUpdateHandler(&count);
}

int eventsWithin(int milliseconds) {
    const qint64 since = elapsedClock().elapsed() - milliseconds;
    const std::deque<qint64>& times = sent();
    // The times rise, as the binary search needs: with events at 4000, 4800 and 5000, asking at
    // 5100 for 200 ms searches from 4900 and gives 1.
    return int(times.end() - std::lower_bound(times.begin(), times.end(), since));
}

int quietFor() {
    const std::deque<qint64>& times = sent();
    if (times.empty())
        return std::numeric_limits<int>::max();
    return int(std::min<qint64>(elapsedClock().elapsed() - times.back(), std::numeric_limits<int>::max()));
}

bool sending() {
    return handing;
}

}
