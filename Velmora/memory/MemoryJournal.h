#pragma once

#include "memory/MemoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

// The changes of the memory's entries since "context.json" was last written whole, one a
// line in "context.journal" beside it: an added entry as its encoded record (the only line of
// older journals), an edited one as "#edit " and its record, a removed one as "#remove " and
// its id. Adding, editing or removing a note then costs a line, not a rewrite of the whole memory. Callers hold the memory file's lock while they
// append or remove. A line cut short by a killed write is skipped when read.
//
// The first line names the file the journal extends by the edition the file carries, an id
// written anew with every whole write. Folding the journal writes a new edition, so a journal
// whose removal a crash undid names an edition that is gone and is never read again: its
// entries, and those deleted since, stay in the file as it is. A copy, a restore or another
// mount of the folder keeps both ids, and so every line of the journal.
class MemoryJournal {
public:
    // "context.json" as a journal extends it. Files from before editions are named by device,
    // inode and size, and by the time of the journal's last write for a copy of them.
    struct Base {
        bool exists = false;
        // Null for a file written before editions.
        QUuid edition;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
    };

    // One line: for `removed`, only the entry's id counts.
    struct Change {
        enum class Kind { added, edited, removed };
        Kind kind = Kind::added;
        MemoryEntry entry;
        bool operator==(const Change&) const = default;
    };

    // The changes of complete lines from byte `from` on, and where the file ended.
    struct Read {
        QList<Change> changes;
        qint64 size = 0;
        // The journal extends another file than the one it was read for: already folded into it.
        bool folded = false;
        // A whole line that is no entry: the journal must be set aside before it goes.
        bool unreadable = false;
    };

    explicit MemoryJournal(const QString& folder);

    QString path() const { return m_path; }
    // The memory file beside the journal as it stands now.
    Base currentBase() const;
    // 0 when missing.
    qint64 size() const;
    Read read(const Base& base, qint64 from = 0) const;
    // The changes' lines reach the disk whole, or the file is as it was: false then. A
    // journal that extends another file than `base` was folded into it and starts anew.
    bool append(const QList<Change>& changes, const Base& base) const;
    static QList<Change> added(const QList<MemoryEntry>& entries);
    // Makes the changes to `entries` in their order. An added entry whose id is there already
    // is a line a crash left after its fold: it is passed over, as are changes of entries not there.
    static void apply(QList<MemoryEntry>& entries, const QList<Change>& changes);
    // After a whole write of the memory file, which holds every entry of the journal.
    bool remove() const;
    // Before a whole write: a folded journal could name the new file by chance (a reused inode).
    void removeIfFolded(const Base& base) const;

    // Whether a journal of `journalSize` bytes beside a memory file of `fileSize` bytes should
    // go into the file at the next write: appends stay cheap while rewrites stay rare.
    static bool isDue(qint64 journalSize, qint64 fileSize);
    // Past this a command folds the journal itself, as no window did for long: the journal
    // stays bounded without a window, and a due one is left to the window's worker.
    static bool isOverdue(qint64 journalSize, qint64 fileSize);

    // Moments of a fold and of a journal begun anew where a test may stop the process.
    enum class Moment { fileReplaced, journalRemoved, foldedJournalEmptied };
    static void setKillPointForTesting(std::function<void(Moment)> hook);
    static void reach(Moment moment);

private:
    QString m_path;
    QString m_filePath;
};
