#include "platform/store/Quarantine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

FileOutcome copyAside(const QString& filePath, const QString& newFileName) {
    if (newFileName.isEmpty() || newFileName.contains(u'/'))
        return FileOutcome::failure(QStringLiteral("not a file name: %1").arg(newFileName));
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
