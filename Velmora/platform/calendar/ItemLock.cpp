#include "platform/calendar/ItemLock.h"

#include "platform/store/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Attempt { locked, replaced, failed };

// Polled rather than blocking, so the wait has an end; a file that another writer replaces
// meanwhile is given up for the one now at the path, which may well be free. Where the file
// system gives no locks, the file is written as it was before there were any.
Attempt lockWithin(int descriptor, const QByteArray& name, const QDeadlineTimer& deadline) {
    for (;;) {
        const FileLock::Outcome outcome = FileLock::tryLock(descriptor);
        if (outcome == FileLock::Outcome::failed)
            return Attempt::failed;
        if (!FileLock::stillAt(descriptor, name))
            return Attempt::replaced;
        if (outcome != FileLock::Outcome::busy)
            return Attempt::locked;
        if (deadline.hasExpired())
            return Attempt::failed;
        QThread::msleep(2);
    }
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
