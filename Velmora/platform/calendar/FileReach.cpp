#include "platform/calendar/FileReach.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/UnfoldedLines.h"
#include "platform/calendar/ZoneRules.h"

#include <algorithm>

using namespace ContentLines;
using namespace ZoneRules;

namespace {

// Properties whose meaning the days of DTSTART and DTEND alone cannot show.
bool widensReach(QByteArrayView name) {
    static constexpr QByteArrayView words[] = {"RRULE", "RDATE", "EXRULE", "RECURRENCE-ID", "DURATION", "X-WR-CALNAME"};
    return std::any_of(std::begin(words), std::end(words), [&](QByteArrayView word) { return sameWord(name, word); });
}

bool writesDays(QByteArrayView name) {
    return sameWord(name, "DTSTART") || sameWord(name, "DTEND");
}

IcsFile::Reach widened(const std::optional<IcsFile::Reach>& days, QDate date) {
    return days ? IcsFile::Reach{std::min(days->first, date), std::max(days->last, date)} : IcsFile::Reach{date, date};
}

// The days an event's own DTSTART and DTEND lines write; nothing when they do not tell them.
struct EventDays {
    bool plain = true;
    std::optional<IcsFile::Reach> days;

    void read(QByteArrayView name, QByteArrayView value) {
        if (widensReach(name)) {
            plain = false;
        } else if (writesDays(name)) {
            const std::optional<QDate> date = leadingDate(value);
            if (!date)
                plain = false;
            else
                days = widened(days, *date);
        }
    }
    bool farFrom(QDate from, QDate to) const { return plain && days && !days->touches(from, to); }
};

// A time zone of the file that the days written beside it may not be trusted for.
bool untrustedZoneLine(QByteArrayView name, QByteArrayView value) {
    return (sameWord(name, "RRULE") && isRestlessRule(value)) ||
           ((sameWord(name, "TZOFFSETFROM") || sameWord(name, "TZOFFSETTO")) && !isPlainOffset(value));
}

// A content line read for its name and value; nothing for a line whose parameters libical
// may read otherwise.
struct Property {
    QByteArrayView name;
    QByteArrayView value;
    bool begins;
    bool ends;

    static std::optional<Property> of(QByteArrayView line) {
        const std::optional<QByteArrayView> value = plainValueOf(line);
        if (!value)
            return std::nullopt;
        const QByteArrayView name = nameOf(line);
        return Property{name, *value, sameWord(name, "BEGIN"), sameWord(name, "END")};
    }
};

}

namespace FileReach {

std::optional<IcsFile::Reach> reach(const QByteArray& bytes) {
    UnfoldedLines lines(withoutByteOrderMark(bytes));
    if (!lines.next() || !sameWord(lines.text(), "BEGIN:VCALENDAR"))
        return std::nullopt;
    std::optional<IcsFile::Reach> found;
    int depth = 0;
    int ignoredDepth = 0;  // within a time zone or an alarm, whose dates and rules are their own
    bool endsCalendar = false;
    do {
        const std::optional<Property> line = Property::of(lines.text());
        if (!line)
            return std::nullopt;
        endsCalendar = sameWord(lines.text(), "END:VCALENDAR");
        if (line->begins) {
            if (++depth > IcsFile::deepestNesting)
                return std::nullopt;
            if (ignoredDepth > 0 || sameWord(line->value, "VTIMEZONE") || sameWord(line->value, "VALARM"))
                ++ignoredDepth;
            else if (!(depth == 1 && sameWord(line->value, "VCALENDAR")) && !(depth == 2 && sameWord(line->value, "VEVENT")))
                return std::nullopt;
        } else if (line->ends) {
            if (--depth < 0)
                return std::nullopt;
            ignoredDepth = std::max(0, ignoredDepth - 1);
        } else if (ignoredDepth > 0) {
            if (untrustedZoneLine(line->name, line->value))
                return std::nullopt;
        } else if (widensReach(line->name)) {
            return std::nullopt;
        } else if (writesDays(line->name)) {
            const std::optional<QDate> date = leadingDate(line->value);
            if (!date)
                return std::nullopt;
            found = widened(found, *date);
        }
    } while (lines.next());
    return depth == 0 && endsCalendar ? found : std::nullopt;
}

// The file is copied in runs between the events left out: no line is copied on its own.
std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to) {
    const QByteArrayView file = withoutByteOrderMark(bytes);
    UnfoldedLines lines(file);
    if (!lines.next() || !sameWord(lines.text(), "BEGIN:VCALENDAR"))
        return std::nullopt;
    QByteArray kept;
    qsizetype keptFrom = 0;   // where the text not yet copied begins
    qsizetype eventFrom = 0;  // where the event being read is written
    EventDays days;
    int depth = 0;
    bool inEvent = false;
    bool inZone = false;
    do {
        const std::optional<Property> line = Property::of(lines.text());
        if (!line)
            return std::nullopt;
        if (line->begins && depth == 0 && !sameWord(line->value, "VCALENDAR"))
            return std::nullopt;
        if (line->begins && depth == 1) {
            inEvent = sameWord(line->value, "VEVENT");
            inZone = sameWord(line->value, "VTIMEZONE");
            eventFrom = lines.writtenFrom();
            days = {};
        }
        depth += line->begins ? 1 : line->ends ? -1 : 0;
        // Deeper than libical can free: the whole file does not parse, so no part of it may.
        if (depth < 0 || depth > IcsFile::deepestNesting)
            return std::nullopt;
        if (inZone && untrustedZoneLine(line->name, line->value))
            return std::nullopt;
        if (line->ends && depth == 1)
            inZone = false;
        if (!inEvent)
            continue;
        if (depth == 2 && !line->begins)
            days.read(line->name, line->value);
        if (depth == 1) {
            if (days.farFrom(from, to)) {
                kept.append(file.sliced(keptFrom, eventFrom - keptFrom));
                keptFrom = lines.writtenTo();
            }
            inEvent = false;
        }
    } while (lines.next());
    if (depth != 0)
        return std::nullopt;
    kept.append(file.sliced(keptFrom));
    return kept;
}

}
