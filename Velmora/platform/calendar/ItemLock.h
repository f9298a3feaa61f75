#pragma once

#include <QString>

// An exclusive advisory lock (flock) on the file a path names, held while the object lives,
// so that two processes never read, change and replace one calendar file at the same time.
// Writers replace the file by renaming a new one over it: a file replaced while the lock is
// awaited or won is given up, and the lock taken on the file now at the path.
class ItemLock {
public:
    // Waits up to `waitMs` for the lock.
    explicit ItemLock(const QString& path, int waitMs = 10000);
    ~ItemLock();
    ItemLock(const ItemLock&) = delete;
    ItemLock& operator=(const ItemLock&) = delete;

    // False when the file is missing, no regular file, or kept locked past the wait.
    bool held() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};
