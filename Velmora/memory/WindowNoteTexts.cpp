/*
 * Keeps a running total and a joined text for each window, so both queries are plain lookups.
 * follow() has to run first: it resumes at m_read or, when its checks find a change, drops
 * everything and rereads, and add() charges each note to its window.
 */
#include "memory/WindowNoteTexts.h"

#include "memory/ContextStore.h"

void WindowNoteTexts::follow(const QList<MemoryEntry>& entries, quint64 edits, const QList<ContextWindow>& windows) {
    if (edits != m_edits || windows != m_windows || m_read > entries.size()) {
        m_notes.clear();
        m_capacities.clear();
        for (const ContextWindow& window : windows)
            m_capacities.insert(window.id, window.capacity);
        m_windows = windows;
        m_edits = edits;
        m_read = 0;
    }
    for (; m_read < entries.size(); ++m_read) {
        if (entries[m_read].isNote() && entries[m_read].windowID)
            add(entries[m_read]);
    }
}

void WindowNoteTexts::add(const MemoryEntry& note) {
    auto found = m_notes.find(*note.windowID);
    // A window missing from the followed list gets capacity 0, so no note with a positive cost
    // fits it.
    if (found == m_notes.end())
        found = m_notes.insert(*note.windowID, Notes{0, m_capacities.value(*note.windowID), 0, {}});
    Notes& notes = found.value();
    const int cost = ContextStore::tokens(note);
    // Counted before the fit check: with capacity 10 and costs 6, 7 and 3, used becomes 16 while
    // the first and third are joined.
    notes.used += cost;
    // A note that does not fit is passed over; a later, shorter one may still fit.
    if (cost > notes.remaining)
        return;
    if (notes.taken++ > 0)
        notes.joined += QStringLiteral("; ");
    notes.joined += note.text;
    notes.remaining -= cost;
}

qint64 WindowNoteTexts::used(const QUuid& window) const {
    return m_notes.value(window).used;
}

std::optional<QString> WindowNoteTexts::withinBudget(const QUuid& window) const {
    const auto found = m_notes.constFind(window);
    if (found == m_notes.cend() || found->taken == 0)
        return std::nullopt;
    return found->joined;
}
