#include "platform/process/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop.
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t signalsSeen = 0;

void restoreDefault() {
    for (const int number : quitSignals)
        std::signal(number, SIG_DFL);
}

// Only what is safe in a signal handler: a write, or ending the process.
void onSignal(int number) {
    if (signalsSeen != 0) {
        restoreDefault();
        std::raise(number);
        return;
    }
    signalsSeen = 1;
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalsSeen = 0;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignals)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier)
        return;
    restoreDefault();
    signalsSeen = 0;
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool QuitSignals::requested() {
    return signalsSeen != 0;
}

void QuitSignals::readPipe() {
    char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}
