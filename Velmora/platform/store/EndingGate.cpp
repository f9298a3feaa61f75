/*
 * Runs each change under the one mutex that also guards the closed flag and the count, so close()
 * waits for a running change and the number it returns stays final until the gate is reopened.
 */
#include "platform/store/EndingGate.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Gate {
    QMutex lock;
    bool closed = false;
    quint64 commits = 0;
};

// Kept past the exit handlers: a worker may still be writing when they run.
Gate& gate() {
    static Gate* shared = new Gate;
    return *shared;
}

}

namespace EndingGate {

bool commit(const std::function<bool()>& commit) {
    Gate& shared = gate();
    // Held while the callback runs, so the callback must not call back into this namespace: the
    // mutex is not recursive.
    const QMutexLocker locker(&shared.lock);
    if (shared.closed || !commit())
        return false;
    ++shared.commits;
    return true;
}

quint64 close() {
    Gate& shared = gate();
    const QMutexLocker locker(&shared.lock);
    shared.closed = true;
    return shared.commits;
}

quint64 commits() {
    Gate& shared = gate();
    const QMutexLocker locker(&shared.lock);
    return shared.commits;
}

void reopenForTesting() {
    Gate& shared = gate();
    const QMutexLocker locker(&shared.lock);
    shared.closed = false;
}

}
