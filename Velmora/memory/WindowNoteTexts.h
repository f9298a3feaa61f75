#pragma once

#include "memory/ContextWindow.h"
#include "memory/MemoryEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Per window, what its notes cost and the text of those within its budget, as the memory text
// sends them: kept up to date by reading only the entries appended since, and made again
// after any other change, so a turn that adds a note does not walk the whole memory.
class WindowNoteTexts {
public:
    // Brings it up to the entries; `edits` counts their changes other than appends.
    void follow(const QList<MemoryEntry>& entries, quint64 edits, const QList<ContextWindow>& windows);
    // Texts another thread made for the entries now held, counted from here on as of `edits`.
    void countAs(quint64 edits) { m_edits = edits; }
    // The tokens of all the window's notes.
    qint64 used(const QUuid& window) const;
    // The notes within the window's budget, in stored order, joined by "; "; nullopt when none fit.
    std::optional<QString> withinBudget(const QUuid& window) const;

private:
    struct Notes {
        qint64 used = 0;
        qint64 remaining = 0;
        qsizetype taken = 0;
        QString joined;
    };
    void add(const MemoryEntry& note);

    QHash<QUuid, Notes> m_notes;
    QHash<QUuid, int> m_capacities;
    QList<ContextWindow> m_windows;
    quint64 m_edits = 0;
    qsizetype m_read = 0;
};
