#include "platform/store/FileLock.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}

FileLock::FileLock(const QString& path, std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    // Without following a link or blocking on a FIFO put in the file's place.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return;
    }
    if (!lockWithin(descriptor, deadline)) {
        m_outcome = errno == EWOULDBLOCK || errno == EINTR ? Outcome::busy : Outcome::failed;
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    m_outcome = Outcome::held;
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// Polled rather than blocking, so the wait has an end.
bool FileLock::lockWithin(int descriptor, const QDeadlineTimer& deadline) {
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

bool FileLock::removeAbandoned(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat locked {};
    struct stat current {};
    // Unlinked while the lock is held, so a writer that comes next creates a fresh file.
    const bool removed = ::fstat(descriptor, &locked) == 0 && S_ISREG(locked.st_mode) &&
                         ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::stat(name.constData(), &current) == 0 &&
                         sameFile(locked, current) && ::unlink(name.constData()) == 0;
    ::close(descriptor);
    return removed;
}
