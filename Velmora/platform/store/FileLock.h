#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <chrono>

// An exclusive advisory lock (flock) on a lock file, held while the object lives. The lock
// dies with its process, so a lock file a killed process left behind stalls no one; the
// file itself stays, empty, for the next holder.
class FileLock {
public:
    // `unsupported`: the file system gives no locks at all (NFS without a lock daemon); a
    // writer then goes on without one, as it would have before there were locks.
    enum class Outcome { held, busy, failed, unsupported };

    // Creates the file when missing (readable by the owner alone) and waits up to `wait`.
    FileLock(const QString& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // `busy` when another holder kept it past the wait, `failed` when the file could not be
    // opened (missing folder, no regular file).
    Outcome outcome() const { return m_outcome; }
    bool held() const { return m_outcome == Outcome::held; }
    // Held, or none to be had on this file system.
    bool mayWrite() const { return held() || m_outcome == Outcome::unsupported; }

    // One try for the lock on an open file, without waiting.
    static Outcome tryLock(int descriptor);
    // Takes the lock on an open file, polling until `deadline`.
    static Outcome lockWithin(int descriptor, const QDeadlineTimer& deadline);
    // Whether `path` still names the file open at `descriptor`: another process may have
    // removed or replaced it since it was opened.
    static bool stillAt(int descriptor, const QByteArray& path);
    // Deletes the regular file at `path` when no living process holds a lock on it. Writers
    // take the lock the moment they create such a file (QLockFile does so too), so only what
    // a killed process left behind goes.
    static bool removeAbandoned(const QString& path);

    // The system's flock unless a test put a double of it here; nullptr puts flock back.
    using LockCall = int (*)(int descriptor, int operation);
    static void setLockCallForTesting(LockCall call);

private:
    int m_descriptor = -1;
    Outcome m_outcome = Outcome::failed;
};
