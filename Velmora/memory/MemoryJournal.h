#pragma once

#include "memory/MemoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The entries added to the memory since "context.json" was last written whole, one encoded
// entry a line in "context.journal" beside it. Adding an exchange or a note then costs a
// line, not a rewrite of the whole memory. Callers hold the memory file's lock while they
// append or remove. A line cut short by a killed write is skipped when read.
class MemoryJournal {
public:
    // The entries of complete lines from byte `from` on, and where the file ended.
    struct Read {
        QList<MemoryEntry> entries;
        qint64 size = 0;
    };

    explicit MemoryJournal(const QString& folder);

    QString path() const { return m_path; }
    // 0 when missing.
    qint64 size() const;
    Read read(qint64 from = 0) const;
    // The entries' lines reach the disk whole, or the file is as it was: false then.
    bool append(const QList<MemoryEntry>& entries) const;
    // After a whole write of the memory file, which holds every entry of the journal.
    bool remove() const;

    // Whether a journal of `journalSize` bytes beside a memory file of `fileSize` bytes should
    // go into the file at the next write: appends stay cheap while rewrites stay rare.
    static bool isDue(qint64 journalSize, qint64 fileSize);

private:
    QString m_path;
};
