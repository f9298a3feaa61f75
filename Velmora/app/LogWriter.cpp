/*
 * A queue under one mutex links the callers of add() to the thread in run(), which writes the
 * lines in the order they came.
 */
#include "app/LogWriter.h"

#include <utility>

// The thread starts here, so m_thread must stay the last member, after all that run() uses.
LogWriter::LogWriter(Write write, qsizetype capacity)
    : m_write(std::move(write)), m_capacity(capacity), m_thread(&LogWriter::run, this) {}

LogWriter::~LogWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool LogWriter::add(const QByteArray& line) {
    {
        const std::lock_guard lock(m_mutex);
        if (qsizetype(m_lines.size()) >= m_capacity)
            return false;
        m_lines.push_back(line);
    }
    m_wake.notify_one();
    return true;
}

void LogWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_lines.empty(); });
        // Empty after the wait means the end was asked for and nothing is left.
        if (m_lines.empty())
            return;
        const QByteArray line = std::move(m_lines.front());
        m_lines.pop_front();
        // Others hand lines in while this one is written.
        lock.unlock();
        m_write(line);
        lock.lock();
    }
}
