/*
 * Keeps lines of text behind one mutex; readers get their own copy of the list, which later
 * additions leave unchanged.
 */
#include "engine/ResearchLog.h"

QStringList ResearchLog::entries() const {
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

qsizetype ResearchLog::count() const {
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

QStringList ResearchLog::entriesSince(qsizetype count) const {
    QMutexLocker lock(&m_mutex);
    // A count beyond the end, as after clear(), gives an empty list; a negative one gives
    // everything.
    return m_entries.mid(qMax<qsizetype>(count, 0));
}

void ResearchLog::add(const QString& line) {
    QMutexLocker lock(&m_mutex);
    m_entries.append(line);
}

void ResearchLog::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
