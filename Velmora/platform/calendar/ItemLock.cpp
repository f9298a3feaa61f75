#include "platform/calendar/ItemLock.h"

#include <QDeadlineTimer>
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

// Polled rather than blocking, so the wait has an end.
bool lockWithin(int descriptor, const QDeadlineTimer& deadline) {
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

}

ItemLock::ItemLock(const QString& path, int waitMs) {
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        // Without blocking: a FIFO in the file's place must not hang the writer.
        const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return;
        struct stat locked {};
        struct stat current {};
        if (::fstat(descriptor, &locked) != 0 || !S_ISREG(locked.st_mode) || !lockWithin(descriptor, deadline)) {
            ::close(descriptor);
            return;
        }
        if (::stat(name.constData(), &current) == 0 && sameFile(locked, current)) {
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
        if (deadline.hasExpired())
            return;
    }
}

ItemLock::~ItemLock() {
    // Closing the last descriptor of the file releases its lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
