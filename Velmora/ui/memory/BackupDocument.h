#pragma once

#include "platform/store/FileOutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The bytes of a memory backup on their way to the file the user chose.
struct BackupDocument {
    QByteArray data;

    // "Velmora-Kontexte-" and the UTC calendar date of `now`, without extension.
    static QString defaultFileName(const QDateTime& now);
    // Atomic, and readable by the owner alone: the backup holds everything remembered.
    FileOutcome write(const QString& path) const;

    bool operator==(const BackupDocument&) const = default;
};
