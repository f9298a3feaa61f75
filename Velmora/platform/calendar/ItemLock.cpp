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

enum class Attempt { locked, replaced, failed };

// Whether the path still names the file the descriptor holds open.
bool stillAt(int descriptor, const QByteArray& name) {
    struct stat held {};
    struct stat current {};
    return ::fstat(descriptor, &held) == 0 && ::stat(name.constData(), &current) == 0 &&
           held.st_dev == current.st_dev && held.st_ino == current.st_ino;
}

// Polled rather than blocking, so the wait has an end; a file that another writer replaces
// meanwhile is given up for the one now at the path, which may well be free.
Attempt lockWithin(int descriptor, const QByteArray& name, const QDeadlineTimer& deadline) {
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Attempt::failed;
        if (!stillAt(descriptor, name))
            return Attempt::replaced;
        if (deadline.hasExpired())
            return Attempt::failed;
        QThread::msleep(2);
    }
    return stillAt(descriptor, name) ? Attempt::locked : Attempt::replaced;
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
        struct stat opened {};
        const Attempt attempt = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)
                                    ? lockWithin(descriptor, name, deadline)
                                    : Attempt::failed;
        if (attempt == Attempt::locked) {
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
        if (attempt == Attempt::failed || deadline.hasExpired())
            return;
    }
}

ItemLock::~ItemLock() {
    // Closing the last descriptor of the file releases its lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
