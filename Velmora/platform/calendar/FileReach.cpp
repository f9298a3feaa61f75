#include "platform/calendar/FileReach.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/ZoneRules.h"

#include <algorithm>

using namespace ContentLines;
using namespace ZoneRules;

namespace {

// Properties whose meaning the days of DTSTART and DTEND alone cannot show.
bool widensReach(QByteArrayView name) {
    for (const char* word : {"RRULE", "RDATE", "EXRULE", "RECURRENCE-ID", "DURATION", "X-WR-CALNAME"})
        if (sameWord(name, word))
            return true;
    return false;
}

// The days an event's own DTSTART and DTEND lines write; nothing when they do not tell them.
struct EventDays {
    bool plain = true;
    std::optional<IcsFile::Reach> days;

    void read(QByteArrayView name, QByteArrayView value) {
        if (widensReach(name)) {
            plain = false;
        } else if (sameWord(name, "DTSTART") || sameWord(name, "DTEND")) {
            const std::optional<QDate> date = leadingDate(value);
            if (!date)
                plain = false;
            else
                days = days ? IcsFile::Reach{std::min(days->first, *date), std::max(days->last, *date)}
                            : IcsFile::Reach{*date, *date};
        }
    }
    bool farFrom(QDate from, QDate to) const { return plain && days && !days->touches(from, to); }
};

// The lines as unfolded() gives them, read in place; nothing when a line continues the one
// before it.
std::optional<QList<QByteArrayView>> unfoldedInPlace(QByteArrayView file) {
    const QByteArrayView bytes = withoutByteOrderMark(file);
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const LineEnd lineEnd = lineEndAfter(bytes, at);
        const QByteArrayView text = bytes.sliced(at, lineEnd.end - at);
        if (!lines.isEmpty() && (text.startsWith(' ') || text.startsWith('\t')))
            return std::nullopt;
        if (!text.isEmpty())
            lines.append(text);
        at = lineEnd.next;
    }
    return lines;
}

// A time zone of the file that the days written beside it may not be trusted for.
bool untrustedZoneLine(QByteArrayView name, QByteArrayView value) {
    return (sameWord(name, "RRULE") && isRestlessRule(value)) ||
           ((sameWord(name, "TZOFFSETFROM") || sameWord(name, "TZOFFSETTO")) && !isPlainOffset(value));
}

}

namespace FileReach {

std::optional<IcsFile::Reach> reach(const QByteArray& bytes) {
    // Most files fold no line: their lines are read in place, without a copy of each.
    std::optional<QList<QByteArray>> unfoldedLines;
    std::optional<QList<QByteArrayView>> inPlace = unfoldedInPlace(bytes);
    if (!inPlace) {
        unfoldedLines = unfolded(bytes);
        if (!unfoldedLines)
            return std::nullopt;
        inPlace = QList<QByteArrayView>(unfoldedLines->cbegin(), unfoldedLines->cend());
    }
    const QList<QByteArrayView>& lines = *inPlace;
    if (lines.isEmpty() || !sameWord(lines.first(), "BEGIN:VCALENDAR") || !sameWord(lines.last(), "END:VCALENDAR"))
        return std::nullopt;
    std::optional<IcsFile::Reach> found;
    int depth = 0;
    int ignoredDepth = 0;  // within a time zone or an alarm, whose dates and rules are their own
    for (const QByteArrayView line : lines) {
        const QByteArrayView name = nameOf(line);
        const std::optional<QByteArrayView> value = plainValueOf(line);
        if (!value)
            return std::nullopt;
        if (sameWord(name, "BEGIN")) {
            if (++depth > IcsFile::deepestNesting)
                return std::nullopt;
            if (ignoredDepth > 0 || sameWord(*value, "VTIMEZONE") || sameWord(*value, "VALARM"))
                ++ignoredDepth;
            else if (!(depth == 1 && sameWord(*value, "VCALENDAR")) && !(depth == 2 && sameWord(*value, "VEVENT")))
                return std::nullopt;
        } else if (sameWord(name, "END")) {
            if (--depth < 0)
                return std::nullopt;
            ignoredDepth = std::max(0, ignoredDepth - 1);
        } else if (ignoredDepth > 0) {
            if (untrustedZoneLine(name, *value))
                return std::nullopt;
        } else if (widensReach(name)) {
            return std::nullopt;
        } else if (sameWord(name, "DTSTART") || sameWord(name, "DTEND")) {
            const std::optional<QDate> date = leadingDate(*value);
            if (!date)
                return std::nullopt;
            found = found ? IcsFile::Reach{std::min(found->first, *date), std::max(found->last, *date)}
                          : IcsFile::Reach{*date, *date};
        }
    }
    return depth == 0 ? found : std::nullopt;
}

std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to) {
    const std::optional<QList<QByteArray>> lines = unfolded(bytes);
    if (!lines || lines->isEmpty() || !sameWord(QByteArrayView(lines->first()), "BEGIN:VCALENDAR"))
        return std::nullopt;
    QByteArray kept;
    QByteArray event;  // the lines of the event being read, kept or left out at its end
    EventDays days;
    int depth = 0;
    bool inEvent = false;
    bool inZone = false;
    for (const QByteArray& line : *lines) {
        const QByteArrayView name = nameOf(line);
        const std::optional<QByteArrayView> value = plainValueOf(line);
        if (!value)
            return std::nullopt;
        const bool begins = sameWord(name, "BEGIN");
        const bool ends = sameWord(name, "END");
        if (begins && depth == 0 && !sameWord(*value, "VCALENDAR"))
            return std::nullopt;
        if (begins && depth == 1) {
            inEvent = sameWord(*value, "VEVENT");
            inZone = sameWord(*value, "VTIMEZONE");
            days = {};
        }
        depth += begins ? 1 : ends ? -1 : 0;
        if (depth < 0)
            return std::nullopt;
        if (inZone && untrustedZoneLine(name, *value))
            return std::nullopt;
        if (ends && depth == 1)
            inZone = false;
        if (!inEvent) {
            kept += line + "\r\n";
            continue;
        }
        event += line + "\r\n";
        if (depth == 2 && !begins)
            days.read(name, *value);
        if (depth == 1) {
            if (!days.farFrom(from, to))
                kept += event;
            event.clear();
            inEvent = false;
        }
    }
    return depth == 0 ? std::optional(kept) : std::nullopt;
}

}
