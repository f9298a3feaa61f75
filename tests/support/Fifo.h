#pragma once

#include <QString>
#include <atomic>
#include <thread>

// A named pipe at a path. A writer end keeps being opened and closed beside it, so a
// reader that opens the pipe and waits gets an empty read instead of hanging the test.
class Fifo {
public:
    explicit Fifo(const QString& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

private:
    QString m_path;
    std::atomic<bool> m_done{false};
    std::thread m_unblocker;
};
