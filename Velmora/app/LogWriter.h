#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Hands log lines from any thread to a writer that may block (syslog() waits while the log
// daemon reads nothing) on a thread of its own. Handing a line in never waits: when the
// writer lags `capacity` lines behind, new lines are dropped.
class LogWriter {
public:
    using Write = std::function<void(const QByteArray& line)>;
    LogWriter(Write write, qsizetype capacity);
    // Writes what is queued, then ends the thread.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // False when the line was dropped.
    bool add(const QByteArray& line);

private:
    void run();

    const Write m_write;
    const qsizetype m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_lines;
    bool m_ending = false;
    std::thread m_thread;
};
