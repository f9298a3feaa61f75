#include "platform/process/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop.
int pipeEnds[2] = {-1, -1};
// Atomic, not just volatile: a signal sent to the process may be handled by two threads at once.
std::atomic<int> signalsSeen{0};
volatile std::sig_atomic_t saved = 0;
std::atomic<std::int64_t> firstSignalAtMs{0};
// Sends SIGTERM once the grace period after the first signal is over: the quit may never get
// to run, with the loop's thread held where it reads no event.
timer_t graceTimer{};
volatile std::sig_atomic_t graceTimerMade = 0;
static_assert(std::atomic<int>::is_always_lock_free, "read and written by the signal handler");
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read and written by the signal handler");

// clock_gettime is safe in a signal handler.
std::int64_t monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void restoreDefault() {
    for (const int number : quitSignals)
        std::signal(number, SIG_DFL);
}

// timer_settime is safe in a signal handler.
void armGraceTimer() {
    if (graceTimerMade == 0)
        return;
    itimerspec expiry{};
    expiry.it_value.tv_sec = QuitSignals::graceMs / 1000;
    expiry.it_value.tv_nsec = long(QuitSignals::graceMs % 1000) * 1'000'000;
    ::timer_settime(graceTimer, 0, &expiry, nullptr);
}

void endAtOnce(int number) {
    restoreDefault();
    std::raise(number);
}

// Only what is safe in a signal handler: a write, or ending the process.
void onSignal(int number) {
    if (saved != 0) {
        endAtOnce(number);
        return;
    }
    const std::int64_t now = monotonicMs();
    std::int64_t unset = 0;
    firstSignalAtMs.compare_exchange_strong(unset, now);
    if (signalsSeen.exchange(1) != 0) {
        // A storm of signals must not cut the save the first one's quit is making.
        if (now - firstSignalAtMs.load() >= QuitSignals::graceMs)
            endAtOnce(number);
        return;
    }
    const int savedErrno = errno;
    armGraceTimer();
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalsSeen = 0;
    firstSignalAtMs = 0;
    saved = 0;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGTERM;
    graceTimerMade = ::timer_create(CLOCK_MONOTONIC, &expiry, &graceTimer) == 0 ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    // One handler at a time: a signal arriving inside it waits until it is done.
    sigemptyset(&action.sa_mask);
    for (const int number : quitSignals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignals)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier)
        return;
    if (graceTimerMade != 0)
        ::timer_delete(graceTimer);
    graceTimerMade = 0;
    restoreDefault();
    signalsSeen = 0;
    firstSignalAtMs = 0;
    saved = 0;
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool QuitSignals::requested() {
    return signalsSeen.load() != 0;
}

void QuitSignals::savedOnQuit() {
    saved = 1;
}

void QuitSignals::readPipe() {
    char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}
