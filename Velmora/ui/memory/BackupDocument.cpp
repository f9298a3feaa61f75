/*
 * Names a backup after its UTC day and hands its bytes to AtomicFile, whose outcome it returns.
 */
#include "ui/memory/BackupDocument.h"

#include "platform/store/AtomicFile.h"

QString BackupDocument::defaultFileName(const QDateTime& now) {
    return QStringLiteral("Velmora-Kontexte-") + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

FileOutcome BackupDocument::write(const QString& path) const {
    return AtomicFile::write(path, data);
}
