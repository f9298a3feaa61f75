/*
 * Shares page counts and a cancel flag between threads through separate atomics, without a lock.
 */
#include "documents/LoadProgress.h"

void LoadProgress::setPages(int read, int total) {
    // Total goes first: pages() loads read first, so a new count never comes with an older total.
    m_total.store(total);
    m_read.store(read);
}

LoadProgress::Pages LoadProgress::pages() const {
    return {m_read.load(), m_total.load()};
}

void LoadProgress::cancel() {
    m_cancelled.store(true);
}

bool LoadProgress::cancelled() const {
    return m_cancelled.load();
}
