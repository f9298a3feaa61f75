#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <chrono>

// An exclusive advisory lock (flock) on a lock file, held while the object lives. The lock
// dies with its process, so a lock file a killed process left behind stalls no one; the
// file itself stays, empty, for the next holder.
class FileLock {
public:
    enum class Outcome { held, busy, failed };

    // Creates the file when missing (readable by the owner alone) and waits up to `wait`.
    FileLock(const QString& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // `busy` when another holder kept it past the wait, `failed` when the file could not be
    // opened (missing folder, no regular file).
    Outcome outcome() const { return m_outcome; }
    bool held() const { return m_outcome == Outcome::held; }

    // Takes the lock on an open file, polling until `deadline`; false when another holder
    // keeps it or the file takes no lock.
    static bool lockWithin(int descriptor, const QDeadlineTimer& deadline);
    // Deletes the regular file at `path` when no living process holds a lock on it. Writers
    // take the lock the moment they create such a file (QLockFile does so too), so only what
    // a killed process left behind goes.
    static bool removeAbandoned(const QString& path);

private:
    int m_descriptor = -1;
    Outcome m_outcome = Outcome::failed;
};
