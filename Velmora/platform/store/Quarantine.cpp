#include "platform/store/Quarantine.h"

#include "platform/store/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include <unistd.h>

namespace {
constexpr qint64 chunkSize = 64 * 1024;

FileOutcome failure(const QFile& file) {
    return FileOutcome::failure(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

FileOutcome copyBytes(QFile& source, QFile& target) {
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        if (source.error() != QFileDevice::NoError)
            return failure(source);
        if (target.write(chunk) != chunk.size())
            return failure(target);
    }
    // The original may be overwritten right after this; the copy must already be on disk.
    if (!target.flush() || ::fsync(target.handle()) != 0)
        return failure(target);
    return FileOutcome::success();
}
}

namespace Quarantine {

QString unreadableName(const QString& stem, const QDateTime& moment) {
    return stem + QStringLiteral(".unlesbar-") + QString::number(moment.toSecsSinceEpoch())
        + QStringLiteral(".json");
}

QString identicalCopy(const QString& filePath, const QString& stem) {
    const QFileInfo original(filePath);
    const QDir folder = original.dir();
    std::optional<QByteArray> bytes;
    for (const QFileInfo& copy : folder.entryInfoList({stem + QStringLiteral(".unlesbar-*.json")}, QDir::Files)) {
        if (copy.size() != original.size())
            continue;
        if (!bytes) {
            const FileRead read = RegularFile::read(filePath);
            if (read.status != ReadStatus::read)
                return {};
            bytes = read.bytes;
        }
        if (RegularFile::read(copy.filePath()).bytes == *bytes)
            return copy.filePath();
    }
    return {};
}

QStringList copiesIn(const QString& folder, const QString& stem) {
    // Only the names this code gives: a user's own file never has exactly this form.
    const QRegularExpression name(QStringLiteral("^%1\\.unlesbar-\\d+\\.json$").arg(QRegularExpression::escape(stem)));
    QStringList copies;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({stem + QStringLiteral(".unlesbar-*.json")}, QDir::Files, QDir::Name)) {
        if (name.match(entry).hasMatch())
            copies.append(dir.filePath(entry));
    }
    return copies;
}

FileOutcome copyAside(const QString& filePath, const QString& newFileName) {
    if (newFileName.isEmpty() || newFileName.contains(u'/'))
        return FileOutcome::failure(QStringLiteral("not a file name: %1").arg(newFileName));
    if (RegularFile::isSomethingElse(filePath))
        return FileOutcome::failure(QStringLiteral("%1: not a file").arg(filePath));
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        return failure(source);
    QFile target(QFileInfo(filePath).dir().filePath(newFileName));
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failure(target);
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const FileOutcome outcome = copyBytes(source, target);
    if (!outcome.ok)
        target.remove();
    return outcome;
}

}
