#include "platform/store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;

FileOutcome abandon(QSaveFile& file, const QString& reason) {
    file.cancelWriting();
    return FileOutcome::failure(QStringLiteral("%1: %2").arg(file.fileName(), reason));
}

FileOutcome abandon(QSaveFile& file) {
    return abandon(file, file.errorString());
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
        const qint64 wanted = bytes.size() - got;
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

FileOutcome write(const QString& path, const QByteArray& bytes, Access access) {
    struct stat old {};
    const bool keep = access == Access::asBefore && ::stat(QFile::encodeName(path).constData(), &old) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (keep) {
        // Another program's file stays readable to whoever could read it before.
        if (::fchmod(file.handle(), old.st_mode & 07777) != 0)
            return abandon(file, QString::fromLocal8Bit(strerror(errno)));
        if (::fchown(file.handle(), old.st_uid, old.st_gid) != 0)
            qWarning("AtomicFile: %s keeps no owner: %s", qPrintable(path), strerror(errno));
    } else if (!file.setPermissions(ownerReadWrite)) {
        // QSaveFile copies the permissions of the file it replaces; ours are always private.
        return abandon(file);
    }
    // Qt 6.4's commit() reports success after a failed flush of its buffer and puts an
    // empty file in place of the old one: flush and check what arrived first.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return abandon(file);
    if (file.size() != bytes.size())
        return abandon(file, QStringLiteral("%1 of %2 bytes written").arg(file.size()).arg(bytes.size()));
    if (!file.commit())
        return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return FileOutcome::success();
}

void removeLeftovers(const QString& path) {
    const QFileInfo target(path);
    // Where the file system has no unnamed temporary files, QSaveFile writes "<name>.XXXXXX".
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    QDir folder = target.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch())
            folder.remove(name);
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
