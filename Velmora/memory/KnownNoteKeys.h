#pragma once

#include "memory/MemoryEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// The comparison keys (ContextUpdater::norm) of each window's notes, for telling a learned
// fact from one already noted. A note's key is made only once a fact with as many letters
// and numbers is checked: folding the case of every note would cost more than the turn. Kept
// while the entries are only appended to, so a turn reads only what was added since.
class KnownNoteKeys {
public:
    // Whether the window holds a note with the fact's key.
    bool contains(const QList<MemoryEntry>& entries, quint64 edits, const QUuid& window, const QString& fact);
    // The letters and numbers of a text, which its key keeps in another case.
    static qsizetype keptCharacters(const QString& text);

private:
    struct Window {
        // Notes without a key yet, by their number of letters and numbers.
        QHash<qsizetype, QList<qsizetype>> unkeyed;
        QSet<qsizetype> keyedLengths;
        QSet<QString> keys;
    };
    void follow(const QList<MemoryEntry>& entries, quint64 edits);

    QHash<QUuid, Window> m_windows;
    quint64 m_edits = 0;
    qsizetype m_read = 0;
};
