/*
 * Answers whether a window already holds a note with a fact's key, keying notes only when needed.
 * Each check first runs follow(), which files new notes by window and by their count of letters
 * and numbers, then keys just the bucket the fact falls in. Buckets hold indices into the entry
 * list, so a new edit number or a shorter list discards everything.
 */
#include "memory/KnownNoteKeys.h"

#include "memory/ContextUpdater.h"

bool KnownNoteKeys::contains(const QList<MemoryEntry>& entries, quint64 edits, const QUuid& window, const QString& fact) {
    follow(entries, edits);
    const QString key = ContextUpdater::norm(fact);
    const qsizetype length = key.toUcs4().size();
    Window& notes = m_windows[window];
    if (!notes.keyedLengths.contains(length)) {
        notes.keyedLengths.insert(length);
        // take() removes the bucket, so its notes are keyed once; follow() keys later notes of
        // this length as it reads them.
        for (const qsizetype index : notes.unkeyed.take(length))
            notes.keys.insert(ContextUpdater::norm(entries[index].text));
    }
    return notes.keys.contains(key);
}

void KnownNoteKeys::follow(const QList<MemoryEntry>& entries, quint64 edits) {
    if (edits != m_edits || m_read > entries.size()) {
        m_windows.clear();
        m_edits = edits;
        m_read = 0;
    }
    for (; m_read < entries.size(); ++m_read) {
        const MemoryEntry& entry = entries[m_read];
        if (!entry.isNote() || !entry.windowID)
            continue;
        Window& notes = m_windows[*entry.windowID];
        const qsizetype length = keptCharacters(entry.text);
        if (notes.keyedLengths.contains(length))
            notes.keys.insert(ContextUpdater::norm(entry.text));
        else
            notes.unkeyed[length].append(m_read);
    }
}

qsizetype KnownNoteKeys::keptCharacters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair counts as one, as toUcs4() counts it in contains(); otherwise the note
        // would land in the wrong bucket.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        count += QChar::isLetter(c) || QChar::isNumber(c) ? 1 : 0;
    }
    return count;
}
