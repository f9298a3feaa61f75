#pragma once

#include "platform/process/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <sys/resource.h>

// Watching the window's thread while the memory works: how long its event loop could not answer.
namespace WindowPauses {

inline double cpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// How often the calling thread gave up the processor: waiting (a lock, the disk) or taken off it.
struct Switches {
    long waited = 0;
    long preempted = 0;
    static Switches now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_nvcsw, usage.ru_nivcsw};
    }
    Switches operator-(const Switches& earlier) const { return {waited - earlier.waited, preempted - earlier.preempted}; }
};

// The longest gap between two turns of the event loop while it lives, and the CPU time the
// window's thread spent in it: a gap with little CPU is the machine's load, not the store's work.
// Its switches tell a wait for a lock or the disk (waited) from a processor shared with others.
// With an interval the thread sleeps between turns, as a window waiting for input does, and a
// pause is how late a turn came; without one it spins, and on one processor it then shares the
// processor with the workers as a busy thread, not as a window woken by the user.
class PauseWatch {
public:
    explicit PauseWatch(std::chrono::milliseconds interval = std::chrono::milliseconds(0))
        : m_interval(std::chrono::nanoseconds(interval).count()) {
        m_clock.start();
        m_lastCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        m_lastProcessCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        m_lastSwitches = Switches::now();
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(interval);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_tick.start();
    }
    double longestMs() {
        note();
        return double(m_longest) / 1e6;
    }
    double cpuInLongestMs() const { return m_cpuInLongest; }
    // All threads of the process: a gap far longer than this went to other processes, or the
    // processor itself did not run (a virtual machine's host).
    double processCpuInLongestMs() const { return m_processCpuInLongest; }
    Switches switchesInLongest() const { return m_switchesInLongest; }

private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const Switches switches = Switches::now();
        if (now - m_last - m_interval > m_longest) {
            m_longest = now - m_last - m_interval;
            m_cpuInLongest = cpu - m_lastCpu;
            m_processCpuInLongest = processCpu - m_lastProcessCpu;
            m_switchesInLongest = switches - m_lastSwitches;
        }
        m_last = now;
        m_lastCpu = cpu;
        m_lastProcessCpu = processCpu;
        m_lastSwitches = switches;
    }
    qint64 m_interval;
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    double m_cpuInLongest = 0;
    double m_lastProcessCpu = 0;
    double m_processCpuInLongest = 0;
    Switches m_lastSwitches;
    Switches m_switchesInLongest;
};

// Waits, without spending CPU itself, until the workers are idle and the window's thread has
// handled what they handed back, twice in a row: a write may end in a second one.
inline void finishBackgroundWork() {
    for (int quiet = 0; quiet < 2;) {
        Workers::pool()->waitForDone();
        QCoreApplication::processEvents();
        quiet = Workers::pool()->activeThreadCount() == 0 ? quiet + 1 : 0;
    }
}

// The same while the event loop goes on, so that a watch sees every turn of it; the loop
// sleeps between its looks, so a watch that sleeps is not turned into a spinning one.
inline void settleWhileAnswering() {
    QEventLoop loop;
    QTimer look;
    int quiet = 0;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        quiet = Workers::pool()->activeThreadCount() == 0 ? quiet + 1 : 0;
        if (quiet == 3)
            loop.quit();
    });
    look.start();
    loop.exec();
}

}  // namespace WindowPauses
