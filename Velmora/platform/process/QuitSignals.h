#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a desktop's log-out, `kill`, Ctrl+C in the terminal) asked of
// the event loop, so they end the app as its window's quit does. The handler only writes the
// signal's number to a pipe the loop watches; a second signal, while the first is still
// being handled, ends the process at once. One at a time, made after the application object.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // From here on the signals end the process at once again.
    ~QuitSignals() override;

    // Whether a signal handled here asked the process to end. Work queued for the event loop
    // ahead of the quit (an answer's snapshots) can give way to it.
    static bool requested();

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
