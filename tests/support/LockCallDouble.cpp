/*
 * Puts a function in the place of FileLock's lock call that fails with the errno of the chosen
 * behaviour or goes on to the real flock. That function is handed over by its bare address and has
 * no object to ask, so the behaviour and the count are shared by the whole program. Each new
 * double resets both, so two must not overlap.
 */
#include "support/LockCallDouble.h"

#include "platform/store/FileLock.h"

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace {
std::atomic<LockCallDouble::Behaviour> behaviour{LockCallDouble::Behaviour::noLocks};
std::atomic<int> callCount{0};

// The path an open descriptor was opened by.
QByteArray pathOf(int descriptor) {
    QByteArray path(4096, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), path.data(), size_t(path.size()));
    return length > 0 ? path.left(length) : QByteArray();
}

int fail(int error) {
    errno = error;
    return -1;
}

int lockCall(int descriptor, int operation) {
    ++callCount;
    switch (behaviour.load()) {
    case LockCallDouble::Behaviour::noLocks:
        return fail(ENOLCK);
    case LockCallDouble::Behaviour::notSupported:
        return fail(EOPNOTSUPP);
    case LockCallDouble::Behaviour::broken:
        return fail(EIO);
    case LockCallDouble::Behaviour::sweptOnce:
        // The count already includes this call, so only the first one removes its file; flock then
        // locks a file that has lost its name.
        if (callCount == 1)
            ::unlink(pathOf(descriptor).constData());
        return ::flock(descriptor, operation);
    }
    return fail(EINVAL);
}
}

LockCallDouble::LockCallDouble(Behaviour chosen) {
    behaviour = chosen;
    callCount = 0;
    FileLock::setLockCallForTesting(&lockCall);
}

LockCallDouble::~LockCallDouble() {
    FileLock::setLockCallForTesting(nullptr);
}

int LockCallDouble::calls() {
    return callCount;
}
