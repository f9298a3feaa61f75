#include "app/LibraryLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <fcntl.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {
// The terminal's standard error, kept for our own messages.
int terminal = -1;

void toSystemLog(const QByteArray& line) {
    if (!line.trimmed().isEmpty())
        syslog(LOG_NOTICE, "%s", line.constData());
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
            toSystemLog(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    toSystemLog(pending);
}

// Qt's own warnings come from its libraries without a mark to tell them from ours: only an
// error that stops something is the terminal's.
bool isForTheTerminal(QtMsgType type) {
    return type == QtCriticalMsg || type == QtFatalMsg;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    if (!isForTheTerminal(type)) {
        toSystemLog(line);
        return;
    }
    const QByteArray text = line + '\n';
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t step = write(terminal, text.constData() + written, size_t(text.size() - written));
        if (step <= 0)
            break;
        written += step;
    }
}
}

namespace LibraryLog {

void routeToSystemLog() {
    if (terminal >= 0)
        return;
    int lines[2];
    terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0 || pipe2(lines, O_CLOEXEC) != 0)
        return;
    openlog("velmora", LOG_PID, LOG_USER);
    dup2(lines[1], STDERR_FILENO);
    close(lines[1]);
    std::thread(forwardLines, lines[0]).detach();
    qInstallMessageHandler(handleMessage);
}

}
