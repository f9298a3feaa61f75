/*
 * Picks archived chat exchanges for a time range and renders them as text. search() first narrows
 * the entries to chats within the range, then to those containing a keyword, and falls back to the
 * whole range when no keyword matches. It never sorts: the order of the entries passes through to
 * the output, and the newest are taken from the end, so callers must pass them oldest first.
 */
#include "memory/ArchiveSearch.h"

#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QLocale>
#include <optional>

namespace {
constexpr qsizetype shownExchanges = 5;
constexpr qsizetype shownCharacters = 300;
constexpr qsizetype shortestWord = 3;

// Half-open, so an exchange at exactly midnight belongs to the new day alone; a missing bound
// leaves that side unlimited.
struct Interval {
    std::optional<QDateTime> lower;
    std::optional<QDateTime> upper;  // excluded

    bool contains(const QDateTime& date) const {
        return (!lower || date >= *lower) && (!upper || date < *upper);
    }
};

Interval intervalOf(Zeitraum range, const QDateTime& now) {
    // startOfDay() gives the first moment that exists, even where a clock change skips midnight.
    const QDateTime start = now.date().startOfDay(now.timeZone());
    switch (range) {
    case Zeitraum::heute:
        return {start, std::nullopt};
    case Zeitraum::gestern:
        return {start.addDays(-1), start};
    case Zeitraum::letzteWoche:
        // Today plus the seven days before it: at 15:00 on 14 May the range begins on 7 May at
        // 00:00.
        return {start.addDays(-7), std::nullopt};
    case Zeitraum::alle:
        break;
    }
    return {};
}

QStringList searchWords(const QString& keywords) {
    QStringList words;
    for (const QString& word : TextFold::lower(keywords).split(u' ', Qt::SkipEmptyParts)) {
        // Short words would match inside too many others; "am See Oslo" leaves "see" and "oslo".
        // If none remains, the search returns the range unfiltered.
        if (Graphemes::count(word) >= shortestWord)
            words.append(word);
    }
    return words;
}

bool containsAny(const QString& text, const QStringList& words) {
    const QString lowered = TextFold::lower(text);
    for (const QString& word : words) {
        // Matches parts of words too, so "regen" finds "Regenschirm". Both sides go through the
        // same lowering, without which case would matter.
        if (lowered.contains(word))
            return true;
    }
    return false;
}

QString line(const MemoryEntry& entry, const QTimeZone& zone) {
    // Fixed to German, so day names don't follow the system's language.
    static const QLocale german(QLocale::German, QLocale::Germany);
    return u'[' + DateFormatter::withPattern(entry.date, QStringLiteral("EEE d.M. HH:mm"), german, zone)
        + QStringLiteral("] ") + Graphemes::prefix(entry.text, shownCharacters);
}
}

namespace ArchiveSearch {

QString search(const QList<MemoryEntry>& entries, const QString& keywords, Zeitraum range, const QDateTime& now) {
    const Interval interval = intervalOf(range, now);
    QList<MemoryEntry> candidates;
    for (const MemoryEntry& entry : entries) {
        if (entry.kind == MemoryEntry::Kind::chat && interval.contains(entry.date))
            candidates.append(entry);
    }
    const QStringList words = searchWords(keywords);
    QList<MemoryEntry> hits;
    for (const MemoryEntry& entry : candidates) {
        if (containsAny(entry.text, words))
            hits.append(entry);
    }
    const QList<MemoryEntry>& found = hits.isEmpty() ? candidates : hits;
    if (found.isEmpty())
        return QStringLiteral("Nichts gefunden.");
    QStringList lines;
    // Of 12 exchanges this takes indexes 7 to 11; with fewer than five, qMax keeps the start at 0.
    for (const MemoryEntry& entry : found.mid(qMax<qsizetype>(0, found.size() - shownExchanges)))
        lines.append(line(entry, now.timeZone()));
    return lines.join(u'\n');
}

}
