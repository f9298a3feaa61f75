#include "platform/store/AtomicFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;

FileOutcome abandon(QSaveFile& file) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return FileOutcome::failure(reason);
}

FileRead failedRead(const QString& path, const QString& reason) {
    return {ReadStatus::failed, {}, QStringLiteral("%1: %2").arg(path, reason)};
}
}

namespace AtomicFile {

FileOutcome write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // QSaveFile copies the permissions of the file it replaces; ours are always private.
    if (!file.setPermissions(ownerReadWrite))
        return abandon(file);
    if (file.write(bytes) != bytes.size())
        return abandon(file);
    if (!file.commit())
        return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return FileOutcome::success();
}

FileRead read(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.exists())
        return {ReadStatus::missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return failedRead(path, file.errorString());
    if (file.size() > maxBytes)
        return failedRead(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failedRead(path, file.errorString());
    if (bytes.size() > maxBytes)
        return failedRead(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return {ReadStatus::read, bytes, {}};
}

}
