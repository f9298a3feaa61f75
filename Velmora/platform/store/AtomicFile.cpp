#include "platform/store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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
}

namespace AtomicFile {

FileOutcome write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileOutcome::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // QSaveFile copies the permissions of the file it replaces; ours are always private.
    if (!file.setPermissions(ownerReadWrite))
        return abandon(file);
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
