#include "platform/store/AtomicFile.h"

#include "platform/store/EndingGate.h"
#include "platform/store/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FileOutcome failure(const QString& path, const QString& reason) {
    return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, reason));
}

FileRead failedRead(const QString& path, const QString& reason) {
    return {ReadStatus::failed, {}, QStringLiteral("%1: %2").arg(path, reason)};
}

QString errorText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

struct DescriptorClose {
    void operator()(const int* descriptor) const { ::close(*descriptor); }
};

// The file a write replaces: a link is followed to the file it names.
QString finalPath(const QString& path) {
    constexpr int maxLinks = 40;
    QFileInfo file(path);
    for (int depth = 0; depth < maxLinks && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

// "name.velmora-tmp-XXXXXX" beside the target, the name cut (at a character) so that the
// whole stays within the 255 bytes a file name may hold.
QByteArray temporaryBeside(const QByteArray& target) {
    constexpr qsizetype maxNameBytes = 255;
    const QByteArray ending = QByteArray(AtomicFile::temporaryMark) + "XXXXXX";
    const qsizetype nameStart = target.lastIndexOf('/') + 1;
    qsizetype nameEnd = std::min(target.size(), nameStart + maxNameBytes - ending.size());
    // UTF-8 continuation bytes (10xxxxxx) never begin a character.
    while (nameEnd > nameStart && nameEnd < target.size() && (quint8(target.at(nameEnd)) & 0xC0) == 0x80)
        --nameEnd;
    return target.left(nameEnd) + ending;
}

// The mode the user's umask leaves a new file, read from the process's status: calling
// umask() to learn it would change it for every thread meanwhile. Owner-only when unknown.
mode_t newFileMode() {
    mode_t mask = 077;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            bool ok = false;
            const mode_t read = mode_t(line.mid(6).trimmed().toUInt(&ok, 8));
            if (line.startsWith("Umask:") && ok) {
                mask = read;
                break;
            }
        }
    }
    return 0666 & ~mask;
}

// A new temporary beside `target`, locked while it is written: a sweep takes only the
// temporaries whose writer is gone. Where the file system gives no locks it goes unlocked,
// as no sweep can take it there either. -1 with errno set when none could be made; a
// temporary made on the way is never left behind.
int lockedTemporary(const QByteArray& target, QByteArray& temporary) {
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        temporary = temporaryBeside(target);
        const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0)
            return -1;
        const FileLock::Outcome lock = FileLock::tryLock(descriptor);
        const int lockError = errno;
        // A sweep may have taken it for a leftover between its making and the lock.
        if ((lock == FileLock::Outcome::held || lock == FileLock::Outcome::unsupported)
            && FileLock::stillAt(descriptor, temporary))
            return descriptor;
        ::close(descriptor);
        if (lock == FileLock::Outcome::failed) {
            ::unlink(temporary.constData());
            errno = lockError;
            return -1;
        }
        // Busy or gone: the sweep holds it and removes it.
    }
    errno = EWOULDBLOCK;
    return -1;
}

// A kernel that does not preempt inside a call holds its processor for a whole call's copy:
// 34 MB read or written in one call kept the window's thread off one processor for 110 ms.
constexpr qint64 bytesPerCall = 1 << 20;

bool writeAll(int descriptor, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 chunk = std::min(bytesPerCall, bytes.size() - done);
        const ssize_t count = ::write(descriptor, bytes.constData() + done, size_t(chunk));
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = ENOSPC;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// Gives the new file its mode (and owner) and its bytes; the reason when that failed.
QString fill(int descriptor, const QByteArray& bytes, const struct stat* before, mode_t newMode) {
    if (before) {
        // Another program's file stays readable to whoever could read it before.
        if (::fchmod(descriptor, before->st_mode & 07777) != 0)
            return errorText(errno);
        if (::fchown(descriptor, before->st_uid, before->st_gid) != 0)
            qWarning("AtomicFile: a replaced file keeps no owner: %s", strerror(errno));
    } else if (::fchmod(descriptor, newMode) != 0) {
        return errorText(errno);
    }
    if (!writeAll(descriptor, bytes))
        return errorText(errno);
    // On disk before the rename, so a crash leaves the old file or the new one, never an
    // empty one; file systems that cannot sync say so with other errors, which are no loss.
    if (::fdatasync(descriptor) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT))
        return errorText(errno);
    return {};
}

// The reason when the new file did not replace the old one.
QString putInPlace(const QByteArray& temporary, const QByteArray& target, AtomicFile::Commit commit) {
    int renameError = 0;
    const auto rename = [&] {
        renameError = ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
        return renameError == 0;
    };
    if (commit == AtomicFile::Commit::always ? rename() : EndingGate::commit(rename))
        return {};
    return renameError != 0 ? errorText(renameError) : QStringLiteral("the app is ending");
}

}

namespace AtomicFile {

std::optional<QByteArray> readUpTo(int descriptor, qint64 expected, qint64 limit) {
    QByteArray bytes(std::min(expected, limit), Qt::Uninitialized);
    qint64 got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (got >= limit)
                break;
            bytes.resize(std::min(limit, got * 2 + 4096));
        }
        const qint64 wanted = std::min(bytesPerCall, bytes.size() - got);
        const ssize_t count = ::read(descriptor, bytes.data() + got, size_t(wanted));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        got += count;
        // A regular file reads short only at its end.
        if (count < wanted)
            break;
    }
    bytes.truncate(got);
    return bytes;
}

FileOutcome write(const QString& path, const QByteArray& bytes, Access access, Commit commit) {
    const QByteArray target = QFile::encodeName(finalPath(path));
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return failure(path, QStringLiteral("not a regular file"));
    // Renaming over it would replace a file its owner made read-only.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return failure(path, errorText(errno));
    QByteArray temporary;
    const int descriptor = lockedTemporary(target, temporary);
    if (descriptor < 0)
        return failure(path, errorText(errno));
    // The lock lives on in a second descriptor until the rename.
    const int lockKeeper = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const bool keepsMode = exists && access != Access::ownerOnly;
    const mode_t newMode = access == Access::userDocument ? newFileMode() : mode_t(S_IRUSR | S_IWUSR);
    QString error = fill(descriptor, bytes, keepsMode ? &old : nullptr, newMode);
    // Some file systems report a full disk only when the file is closed.
    if (::close(descriptor) != 0 && error.isEmpty())
        error = errorText(errno);
    if (error.isEmpty())
        error = putInPlace(temporary, target, commit);
    if (!error.isEmpty())
        ::unlink(temporary.constData());
    if (lockKeeper >= 0)
        ::close(lockKeeper);
    return error.isEmpty() ? FileOutcome::success() : failure(path, error);
}

void removeLeftoversIn(const QString& folder) {
    static const QRegularExpression leftover(
        QStringLiteral("^.+%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(QLatin1String(temporaryMark))));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(name).hasMatch())
            FileLock::removeAbandoned(dir.filePath(name));
    }
}

FileRead read(const QString& path, qint64 maxBytes) {
    // Without blocking: a FIFO in the file's place must not hang the reader.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? FileRead{ReadStatus::missing, {}, {}} : failedRead(path, errorText(errno));
    const std::unique_ptr<const int, DescriptorClose> closing(&descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return failedRead(path, QStringLiteral("not a regular file"));
    const qint64 size = status.st_size;
    if (size > maxBytes)
        return failedRead(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    const std::optional<QByteArray> bytes = readUpTo(descriptor, size + 1, maxBytes + 1);
    if (!bytes)
        return failedRead(path, errorText(errno));
    if (bytes->size() > maxBytes)
        return failedRead(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return {ReadStatus::read, *bytes, {}};
}

}
