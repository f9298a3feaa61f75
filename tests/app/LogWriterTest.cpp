#include "app/LogWriter.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// The system log as a stalled daemon makes it: a write blocks until the daemon reads again.
class StalledLog {
public:
    void write(const QByteArray& line) {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_reading; });
        m_written.append(line);
    }
    void waitUntilAWriteBlocks() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void readAgain() {
        const std::lock_guard lock(m_mutex);
        m_reading = true;
        m_changed.notify_all();
    }
    QList<QByteArray> written() {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_reading = false;
    QList<QByteArray> m_written;
};
}

// Whoever hands a line in goes on while the log is stalled; what the queue cannot hold is
// dropped, and what it held arrives in order once the log reads again.
TEST(LogWriter, AStalledLogHoldsUpNoOneAndDropsWhatDoesNotFit) {
    StalledLog log;
    QList<bool> taken;
    {
        LogWriter writer([&](const QByteArray& line) { log.write(line); }, 3);
        taken.append(writer.add("erste"));
        log.waitUntilAWriteBlocks();
        for (const char* line : {"zweite", "dritte", "vierte", "fünfte", "sechste"})
            taken.append(writer.add(line));
        log.readAgain();
    }

    EXPECT_EQ(taken, (QList<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(log.written(), (QList<QByteArray>{"erste", "zweite", "dritte", "vierte"}));
}

// Lines from several threads at once all arrive while the log keeps up.
TEST(LogWriter, LinesFromManyThreadsAllArrive) {
    std::mutex mutex;
    QList<QByteArray> written;
    {
        LogWriter writer(
            [&](const QByteArray& line) {
                const std::lock_guard lock(mutex);
                written.append(line);
            },
            100000);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&writer, thread] {
                for (int line = 0; line < 1000; ++line)
                    writer.add(QByteArray::number(thread * 1000 + line));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    ASSERT_EQ(written.size(), 4000);
    std::sort(written.begin(), written.end(), [](const QByteArray& a, const QByteArray& b) { return a.toInt() < b.toInt(); });
    for (int line = 0; line < 4000; ++line)
        EXPECT_EQ(written.at(line).toInt(), line);
}
