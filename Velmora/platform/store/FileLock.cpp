#include "platform/store/FileLock.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<FileLock::LockCall> lockCall{&::flock};

// What flock says where the file system (or its server) keeps no locks.
bool isUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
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
    m_outcome = lockWithin(descriptor, deadline);
    if (held())
        m_descriptor = descriptor;
    else
        ::close(descriptor);
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FileLock::Outcome FileLock::tryLock(int descriptor) {
    if (lockCall.load()(descriptor, LOCK_EX | LOCK_NB) == 0)
        return Outcome::held;
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Outcome::busy;
    return isUnsupported(errno) ? Outcome::unsupported : Outcome::failed;
}

// Polled rather than blocking, so the wait has an end.
FileLock::Outcome FileLock::lockWithin(int descriptor, const QDeadlineTimer& deadline) {
    for (;;) {
        const Outcome outcome = tryLock(descriptor);
        if (outcome != Outcome::busy || deadline.hasExpired())
            return outcome;
        QThread::msleep(2);
    }
}

bool FileLock::stillAt(int descriptor, const QByteArray& path) {
    struct stat held {};
    struct stat current {};
    return ::fstat(descriptor, &held) == 0 && ::stat(path.constData(), &current) == 0 && held.st_dev == current.st_dev
        && held.st_ino == current.st_ino;
}

bool FileLock::removeAbandoned(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat locked {};
    // Unlinked while the lock is held, so a writer that comes next creates a fresh file.
    const bool removed = ::fstat(descriptor, &locked) == 0 && S_ISREG(locked.st_mode) && tryLock(descriptor) == Outcome::held
                         && stillAt(descriptor, name) && ::unlink(name.constData()) == 0;
    ::close(descriptor);
    return removed;
}

void FileLock::setLockCallForTesting(LockCall call) {
    lockCall = call ? call : &::flock;
}
