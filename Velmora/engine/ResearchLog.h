#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The per-chat list of one-line notes that tools and pipeline steps write while a turn
// is answered. Tools write from worker threads, so every member is serialised.
class ResearchLog {
public:
    ResearchLog() = default;
    ResearchLog(const ResearchLog&) = delete;
    ResearchLog& operator=(const ResearchLog&) = delete;

    QStringList entries() const;
    qsizetype count() const;
    // The lines added after the log held `count` lines: a turn remembers the count at
    // its start and takes these as its answer's tool chips.
    QStringList entriesSince(qsizetype count) const;
    void add(const QString& line);
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
};
