#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a desktop's log-out, `kill`, Ctrl+C in the terminal) asked of
// the event loop, so they end the app as its window's quit does. The handler only writes the
// signal's number to a pipe the loop watches. Further signals never cut the quit's saving:
// they end the process at once only once the quit has saved (savedOnQuit), or when the first
// signal came more than the grace period before (a quit that hangs). A quit that has not ended
// the process by the end of the grace period is ended then, with no further signal: its thread
// may be held where it never reads the signal. One at a time, made after the application object.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Long enough for a quit to save the chat on a busy machine, short enough to end one that hangs.
    static constexpr int graceMs = 5000;

    explicit QuitSignals(QObject* parent = nullptr);
    // From here on the signals end the process at once again.
    ~QuitSignals() override;

    // Whether a signal handled here asked the process to end. Work queued for the event loop
    // ahead of the quit (an answer's snapshots) can give way to it.
    static bool requested();
    // The quit has saved what it keeps: from here on a signal ends the process at once.
    void savedOnQuit();

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
