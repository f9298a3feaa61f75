#include "app/LibraryLog.h"

#include "app/LogWriter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {
// The terminal's standard error, kept for our own messages.
int terminal = -1;
std::FILE* terminalFile = nullptr;

// Lines the log daemon may take late; more waiting than this are dropped.
constexpr qsizetype queuedLines = 1000;
// The lines before a fatal message that go to the terminal with it.
constexpr std::size_t recentLines = 20;

// Made once and never destroyed: its thread may sit in syslog() while the process exits.
LogWriter* systemLog = nullptr;

// The last lines that went to the system log, for a fatal message to bring along. Never
// destroyed, as the forwarding thread may still add to them while the process exits.
struct Recent {
    std::mutex mutex;
    std::deque<QByteArray> lines;
};
Recent& recent() {
    static Recent* const kept = new Recent;
    return *kept;
}

void remember(const QByteArray& line) {
    Recent& kept = recent();
    const std::lock_guard lock(kept.mutex);
    kept.lines.push_back(line);
    if (kept.lines.size() > recentLines)
        kept.lines.pop_front();
}

void toSystemLog(const QByteArray& line) {
    systemLog->add(line);
}

// A library's line, which may be the one that tells why the start failed.
void fromLibrary(const QByteArray& line) {
    if (line.trimmed().isEmpty())
        return;
    remember(line);
    toSystemLog(line);
}

void toTerminal(const QByteArray& line) {
    const QByteArray text = line + '\n';
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t step = write(terminal, text.constData() + written, size_t(text.size() - written));
        if (step <= 0)
            break;
        written += step;
    }
}

// Forwards what arrives on the pipe, line by line, for as long as the app runs.
void forwardLines(int pipe) {
    QByteArray pending;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(pipe, chunk, sizeof chunk);
        if (got <= 0)
            break;
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            fromLibrary(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    fromLibrary(pending);
}

// Qt's own warnings come from its libraries without a mark to tell them from ours: only an
// error that stops something is the terminal's.
bool isForTheTerminal(QtMsgType type) {
    return type == QtCriticalMsg || type == QtFatalMsg;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    if (!isForTheTerminal(type)) {
        // Debug and info lines would push the reason for a failure out of the recent ones.
        if (type == QtWarningMsg)
            remember(line);
        toSystemLog(line);
        return;
    }
    if (type == QtFatalMsg) {
        Recent& kept = recent();
        const std::lock_guard lock(kept.mutex);
        for (const QByteArray& before : kept.lines)
            toTerminal(before);
        kept.lines.clear();
    }
    toTerminal(line);
}
}

namespace LibraryLog {

std::FILE* terminalStream() {
    return terminalFile ? terminalFile : stderr;
}

void routeToSystemLog() {
    if (terminal >= 0)
        return;
    int lines[2];
    terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0 || pipe2(lines, O_CLOEXEC) != 0)
        return;
    terminalFile = fdopen(terminal, "w");
    openlog("velmora", LOG_PID, LOG_USER);
    systemLog = new LogWriter([](const QByteArray& line) { syslog(LOG_NOTICE, "%s", line.constData()); }, queuedLines);
    dup2(lines[1], STDERR_FILENO);
    close(lines[1]);
    std::thread(forwardLines, lines[0]).detach();
    qInstallMessageHandler(handleMessage);
}

}
