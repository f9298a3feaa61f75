/*
 * Checks how the days of a calendar are read from its text without a full parse, and how events
 * far from the asked days are cut out beforehand. The first tests compare the reach of small
 * calendars with expected December 2026 days, or with nothing where the text cannot tell. The
 * later ones cut a larger calendar with eventsNear, parse both the cut and the whole text, and
 * demand the same agenda from each. The last group repeats this over several ways of writing the
 * same calendar, with other line ends, folds and empty lines.
 */
#include "platform/calendar/IcsFile.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text passed in must end each of its lines with CRLF, because END:VCALENDAR is appended
// directly behind it. The same holds for eventWith, which nests its result in here.
QByteArray calendarWith(const QByteArray& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

QByteArray eventWith(const QByteArray& lines) {
    return calendarWith("BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\n" + lines + "END:VEVENT\r\n");
}

// The two rules put FREQ in different places, second in DAYLIGHT and first in STANDARD, so a
// reader that expects FREQ at the front would misjudge this zone.
const QByteArray berlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "DTSTART:19700329T020000\r\nRRULE:BYMONTH=3;FREQ=YEARLY;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\n";

// Both offsets are equal, so the zone's time never shifts and a case built on it depends only on
// the rule or on the size and form of the offset. The rule is either empty or a whole line with
// its CRLF.
QByteArray zoneWith(const QByteArray& rule, const QByteArray& offset = "+0300") {
    return "BEGIN:VTIMEZONE\r\nTZID:Eigene\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + offset +
           "\r\nTZOFFSETTO:" + offset + "\r\n" + rule + "END:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// Both ends are included: listOf(0, 23) gives the 24 numbers "0,1,...,23". If first is above last,
// the result is empty.
QByteArray listOf(int first, int last) {
    QByteArrayList numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(QByteArray::number(n));
    return numbers.join(',');
}

// The TZID has to match the one zoneWith writes, otherwise the event would not refer to the zone
// under test.
const QByteArray zonedEvent = "BEGIN:VEVENT\r\nDTSTART;TZID=Eigene:20261226T100000\r\nEND:VEVENT\r\n";

// Used both for expected reaches and, further down, for the day ranges asked of eventsNear; both
// ends are included.
struct Days {
    int first;  // days of December 2026
    int last;
};

}

TEST(IcsFileReach, TheWrittenDaysOfEventsOrNothingWhenTheTextCannotTell) {
    struct Case {
        const char* what;
        QByteArray text;
        std::optional<Days> expected;
    };
    // Days are taken from the digits as written, with no zone conversion: 20261224T230000Z counts
    // as the 24th although it is already the 25th in Berlin. Anything that could place an event
    // elsewhere, such as a rule, RDATE, DURATION or RECURRENCE-ID, gives no reach. The "cut off"
    // case chops 15 bytes, exactly the END:VCALENDAR line with its CRLF. Zones are judged by how
    // often they change: the month days 8 to 14 with BYDAY=SU leave one Sunday a year, while the
    // full hour, minute and second lists make 24 * 60 * 60 = 86400 changes.
    const Case cases[] = {
        {"start and end", eventWith("DTSTART:20261224T230000Z\r\nDTEND:20261226T010000Z\r\n"), Days{24, 26}},
        {"all-day", eventWith("DTSTART;VALUE=DATE:20261226\r\n"), Days{26, 26}},
        {"quoted zone with a colon", eventWith("DTSTART;TZID=\"GMT+01:00 Berlin\":20261226T100000\r\n"), Days{26, 26}},
        {"folded start", eventWith("DTSTART:2026122\r\n 6T100000Z\r\n"), Days{26, 26}},
        {"lower-case names, LF only", "begin:vcalendar\nbegin:vevent\ndtstart:20261226T100000Z\nend:vevent\nend:vcalendar\n",
         Days{26, 26}},
        {"zone rules and an alarm are their own",
         calendarWith(berlinZone + "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20261226T100000\r\nBEGIN:VALARM\r\n"
                                   "TRIGGER:-PT15M\r\nDURATION:PT5M\r\nREPEAT:2\r\nEND:VALARM\r\nEND:VEVENT\r\n"),
         Days{26, 26}},
        {"two events", calendarWith("BEGIN:VEVENT\r\nDTSTART:20261230T100000Z\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261203\r\nEND:VEVENT\r\n"),
         Days{3, 30}},
        {"a rule", eventWith("DTSTART:20261226T100000Z\r\nRRULE:FREQ=WEEKLY\r\n"), std::nullopt},
        {"extra dates", eventWith("DTSTART:20261226T100000Z\r\nRDATE:20270101T100000Z\r\n"), std::nullopt},
        {"a duration", eventWith("DTSTART:20261226T100000Z\r\nDURATION:P3W\r\n"), std::nullopt},
        {"an override", eventWith("DTSTART:20261226T100000Z\r\nRECURRENCE-ID:20261219T100000Z\r\n"), std::nullopt},
        {"a to-do", calendarWith("BEGIN:VTODO\r\nDUE:20261226T100000Z\r\nEND:VTODO\r\n"), std::nullopt},
        {"a calendar name", calendarWith("X-WR-CALNAME:Arbeit\r\nBEGIN:VEVENT\r\nDTSTART:20261226T100000Z\r\nEND:VEVENT\r\n"),
         std::nullopt},
        {"cut off", eventWith("DTSTART:20261226T100000Z\r\n").chopped(15), std::nullopt},
        {"unbalanced", calendarWith("BEGIN:VEVENT\r\nDTSTART:20261226T100000Z\r\n"), std::nullopt},
        {"a date in another form", eventWith("DTSTART:2026-12-26\r\n"), std::nullopt},
        {"no such day", eventWith("DTSTART:20260230T100000Z\r\n"), std::nullopt},
        {"no dates", eventWith("LOCATION:Raum 4\r\n"), std::nullopt},
        {"a zone changing hourly",
         calendarWith("BEGIN:VTIMEZONE\r\nTZID:Fast\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nRRULE:FREQ=HOURLY\r\n"
                      "END:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nDTSTART;TZID=Fast:20261226T100000\r\nEND:VEVENT\r\n"),
         std::nullopt},
        {"nested too deep",
         calendarWith(QByteArray("BEGIN:VEVENT\r\n").repeated(9) + "DTSTART:20261226T100000Z\r\n" +
                      QByteArray("END:VEVENT\r\n").repeated(9)),
         std::nullopt},
        {"nested too deep through BEGIN lines with parameters",
         calendarWith(QByteArray("BEGIN;A=:VEVENT\r\n").repeated(9) + "DTSTART:20261226T100000Z\r\n" +
                      QByteArray("END;A=:VEVENT\r\n").repeated(9)),
         std::nullopt},
        {"after a byte-order mark", "\xEF\xBB\xBF" + eventWith("DTSTART:20261226T100000Z\r\n"), Days{26, 26}},
        {"CR line ends", eventWith("DTSTART:20261226T100000Z\r\nDTEND:20261227T100000Z\r\n").replace("\r\n", "\r"),
         Days{26, 27}},
        {"two calendars one after the other",
         eventWith("DTSTART:20261226T100000Z\r\n") + eventWith("DTSTART;VALUE=DATE:20261228\r\n"), Days{26, 28}},
        {"a calendar inside an event", eventWith("DTSTART:20261226T100000Z\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"),
         std::nullopt},
        // libical reads the backslash and colon as part of the parameter: its start is 26 December.
        {"a backslash in a parameter", eventWith("DTSTART;X-A=foo\\:20991231T000000Z:20261226T100000Z\r\n"),
         std::nullopt},
        {"a quote inside a parameter value", eventWith("DTSTART;X-A=fo\"o:20991231T000000Z\":20261226T100000Z\r\n"),
         std::nullopt},
        {"a zone a day off UTC", calendarWith(zoneWith("", "+2500") + zonedEvent), std::nullopt},
        {"a zone offset written otherwise", calendarWith(zoneWith("", "+3") + zonedEvent), std::nullopt},
        {"a zone changing on a Sunday among month days",
         calendarWith(zoneWith("RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8,9,10,11,12,13,14;BYDAY=SU\r\n") + zonedEvent),
         Days{26, 26}},
        {"a zone changing every second through its lists",
         calendarWith(zoneWith("RRULE:FREQ=YEARLY;BYHOUR=" + listOf(0, 23) + ";BYMINUTE=" + listOf(0, 59) +
                               ";BYSECOND=" + listOf(0, 59) + "\r\n") +
                      zonedEvent),
         std::nullopt},
        {"a zone changing daily", calendarWith(zoneWith("RRULE:FREQ=DAILY\r\n") + zonedEvent), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<IcsFile::Reach> reach = IcsFile::reach(c.text);
        // Presence is compared first and the days only when both sides have them, so a mismatch is
        // reported as a failure instead of dereferencing an empty optional.
        EXPECT_EQ(reach.has_value(), c.expected.has_value());
        if (reach && c.expected) {
            EXPECT_EQ(reach->first, QDate(2026, 12, c.expected->first));
            EXPECT_EQ(reach->last, QDate(2026, 12, c.expected->last));
        }
    }
}

// Zones move a written time by less than a day; three days either way are kept.
TEST(IcsFileReach, TouchesTheAskedDaysWithinThreeDaysEitherWay) {
    const IcsFile::Reach christmas{QDate(2026, 12, 24), QDate(2026, 12, 26)};
    struct Case {
        int from;
        int to;
        bool touches;
    };
    // Widened by three days, the 24th to 26th become the 21st to 29th. A range starting on the
    // 29th or ending on the 21st therefore still touches, and one starting on the 30th or ending
    // on the 20th does not.
    const Case cases[] = {{25, 25, true}, {20, 30, true}, {29, 31, true}, {30, 31, false}, {17, 21, true}, {17, 20, false}};
    for (const Case& c : cases)
        EXPECT_EQ(christmas.touches(QDate(2026, 12, c.from), QDate(2026, 12, c.to)), c.touches) << c.from << "–" << c.to;
}

namespace {

// The starts and titles of the events a text shows over [from, to] days, in the user's zone.
QStringList agendaOf(const QByteArray& text, QDate from, QDate to, const QTimeZone& zone) {
    const std::optional<IcsFile::Document> document = IcsFile::parsed(text);
    // A text that fails to parse gets an entry of its own, so it cannot pass for a calendar that
    // merely has no events in the range.
    if (!document)
        return {QStringLiteral("unreadable")};
    QStringList found;
    // The range runs from midnight at the start of the first day to midnight after the last one,
    // both in the given zone, so the last day is covered in full.
    const IcsFile::Occurrences occurrences = IcsFile::occurrences(
        *document, QDateTime(from, QTime(0, 0), zone), QDateTime(to.addDays(1), QTime(0, 0), zone), zone);
    for (const CalendarEvent& event : occurrences.events)
        found.append(event.start.toString(Qt::ISODate) + u' ' + event.title);
    // The count of unreadable events goes in as one more entry. Such events add no start or title
    // to the list, so without it a cut that changed their number would go unnoticed.
    found.append(QString::number(occurrences.unreadable));
    // Sorting makes the comparison independent of the order in which occurrences are delivered.
    found.sort();
    return found;
}

}

// Of a calendar exported whole, the events its dates show far from the asked days are left
// out before parsing: every agenda over those days reads as from the whole file, in any zone,
// series, overrides, zones, alarms and to-dos included.
TEST(IcsFileReach, EventsNearTheAskedDaysReadAsTheWholeFile) {
    // Each event tries a different reason to be kept or cut. The alarm in "berlin" has its own
    // DTSTART on 1 November, which must not count as a day of the event. "weekly" starts in
    // January and reaches December only through its rule, and "moved" shifts its Monday 28
    // December to the 29th, so both must survive together. "long" has neither end near the asked
    // days yet covers all of them, and "no start" has no day to judge by.
    const QByteArray file = calendarWith(
        berlinZone + "X-WR-CALNAME:Export\r\n" +
        "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:early\r\nDTSTART:20261201T100000Z\r\nDTEND:20261201T110000Z\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:berlin\r\nDTSTART;TZID=Europe/Berlin:20261224T233000\r\n"
        "DTEND;TZID=Europe/Berlin:20261225T003000\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20261101T000000Z\r\n"
        "DTSTART:20261101T000000Z\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:all day\r\nDTSTART;VALUE=DATE:20261231\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:weekly\r\nDTSTART:20260105T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:moved\r\nRECURRENCE-ID:20261228T090000Z\r\nDTSTART:20261229T150000Z\r\n"
        "DTEND:20261229T160000Z\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:long\r\nDTSTART;VALUE=DATE:20261110\r\nDTEND;VALUE=DATE:20270110\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:no start\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:todo\r\nDUE:20261225T100000Z\r\nEND:VTODO\r\n");
    // Kiritimati at UTC+14 and Pago Pago at UTC-11 lie near the two extremes, so a written day
    // there differs from the shown day as far as it can in either direction.
    for (const char* zoneName : {"Europe/Berlin", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        const QTimeZone zone(zoneName);
        // The 10th to the 16th hold only the series and the long event; the other ranges lie on or
        // beside single events.
        for (const auto& [first, last] : {Days{1, 1}, Days{24, 25}, Days{28, 29}, Days{31, 31}, Days{10, 16}}) {
            SCOPED_TRACE(std::string(zoneName) + " " + std::to_string(first) + "-" + std::to_string(last));
            const QDate from(2026, 12, first);
            const QDate to(2026, 12, last);
            const std::optional<QByteArray> near = IcsFile::eventsNear(file, from, to);
            ASSERT_TRUE(near);
            EXPECT_EQ(agendaOf(*near, from, to, zone), agendaOf(file, from, to, zone));
            // Something has to be cut for every range, or the equal agendas would prove nothing:
            // "early" on the 1st and "berlin" on the 24th are too far apart for one range to keep
            // both.
            EXPECT_LT(near->size(), file.size());
            // The name stands outside the events, so cutting must leave the calendar's own lines
            // in place.
            EXPECT_EQ(IcsFile::parsed(*near)->summary.calendarName, QStringLiteral("Export"));
        }
    }
    // Texts whose events cannot be told apart by their written days are parsed whole.
    for (const QByteArray& text :
         {eventWith("DTSTART;X-A=\"a\\\":1:20261226T100000Z\r\n"), calendarWith(zoneWith({}, "+2500") + zonedEvent),
          calendarWith(zoneWith("RRULE:FREQ=SECONDLY\r\n") + zonedEvent),
          QByteArray("BEGIN:VEVENT\r\nDTSTART:20261226T100000Z\r\nEND:VEVENT\r\n"),
          calendarWith("BEGIN:VEVENT\r\nDTSTART:20261226T100000Z\r\n")}) {
        SCOPED_TRACE(text.toStdString());
        // The events here lie on 26 December, far from the asked 1 December. An answer would
        // therefore have to drop them, and an empty optional shows that the text was refused
        // rather than cut.
        EXPECT_FALSE(IcsFile::eventsNear(text, QDate(2026, 12, 1), QDate(2026, 12, 1)));
    }
}

namespace {

// One calendar written the ways exporters write it: line ends, folds, empty lines, a byte-order
// mark, no line break after the last line.
struct Writing {
    const char* what;
    // Expects text with CRLF line ends; the writings that change them start from that form.
    std::function<QByteArray(const QByteArray&)> write;
};

// Every line folded after its fourth byte, so names, BEGIN and END lines and dates are split.
QByteArray foldedEverywhere(const QByteArray& text, const QByteArray& lineEnd, const QByteArray& fold) {
    // Splitting at LF leaves a CR on each piece of a CRLF text, which the chop below removes: one
    // byte for "\r\n", none for "\n". The text must already use the given line end. The piece
    // after the final line break is empty and stays so, and the join thus restores that last line
    // end.
    QByteArrayList lines = text.split('\n');
    for (QByteArray& line : lines) {
        line.chop(lineEnd.size() - 1);
        // "BEGIN:VEVENT" becomes "BEGI", the fold and "N:VEVENT". Lines of up to five bytes, such
        // as "UID:a", stay whole, as does the empty last piece.
        if (line.size() > 5)
            line = line.left(4) + fold + line.mid(4);
    }
    return lines.join(lineEnd);
}

// replace() works in place, so the lambdas that use it copy their const input first. For the LF
// folds the line ends are changed before folding, because foldedEverywhere relies on them. The
// last writing chops two bytes, which is the final CRLF.
const Writing writings[] = {
    {"CRLF", [](const QByteArray& text) { return text; }},
    {"LF", [](const QByteArray& text) { return QByteArray(text).replace("\r\n", "\n"); }},
    {"CR", [](const QByteArray& text) { return QByteArray(text).replace("\r\n", "\r"); }},
    {"folded, CRLF", [](const QByteArray& text) { return foldedEverywhere(text, "\r\n", "\r\n "); }},
    {"folded with tabs, LF",
     [](const QByteArray& text) { return foldedEverywhere(QByteArray(text).replace("\r\n", "\n"), "\n", "\n\t"); }},
    {"empty lines between lines, a byte-order mark",
     [](const QByteArray& text) { return "\xEF\xBB\xBF" + QByteArray(text).replace("\r\n", "\r\n\r\n"); }},
    {"empty lines inside folds", [](const QByteArray& text) { return foldedEverywhere(text, "\r\n", "\r\n\r\n "); }},
    {"no line break after the last line", [](const QByteArray& text) { return text.chopped(2); }},
};

// Events on both sides of the asked 24 December, at and just past the three days kept either way.
const QByteArray edges = calendarWith(
    berlinZone +
    "BEGIN:VEVENT\r\nUID:far-before\r\nSUMMARY:Weit vorher mit einem langen Titel\r\nDTSTART:20261201T100000Z\r\n"
    "DTEND:20261201T110000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:just-before\r\nSUMMARY:x\r\nDTSTART:20261220T230000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:edge-before\r\nSUMMARY:x\r\nDTSTART;VALUE=DATE:20261221\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:near\r\nSUMMARY:Heiligabend\r\nDTSTART;TZID=Europe/Berlin:20261224T233000\r\n"
    "DTEND;TZID=Europe/Berlin:20261225T003000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:edge-after\r\nSUMMARY:x\r\nDTSTART:20261227T235959Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:just-after\r\nSUMMARY:x\r\nDTSTART:20261228T000000Z\r\nEND:VEVENT\r\n");

}

// The events left out are cut from the text as written, whatever its line ends and folds: the
// cut never splits a line, and what is left parses to the events the whole file shows.
TEST(IcsFileReach, EventsNearAreCutAsWrittenWithoutSplittingALine) {
    // Asking for the 24th keeps the written days 21 to 27. On the late side one second decides:
    // 20261227T235959Z stays and 20261228T000000Z goes. On the early side 20261220T230000Z goes
    // although it is already the 21st in Berlin, since the written day counts.
    const QDate asked(2026, 12, 24);
    for (const Writing& writing : writings) {
        SCOPED_TRACE(writing.what);
        // The calendar is rewritten before the cut, so eventsNear has to find the event borders in
        // the folded or re-ended bytes themselves.
        const QByteArray file = writing.write(edges);
        const std::optional<QByteArray> near = IcsFile::eventsNear(file, asked, asked);
        ASSERT_TRUE(near);
        const std::optional<IcsFile::Document> parsed = IcsFile::parsed(*near);
        ASSERT_TRUE(parsed);
        // The exact list checks both directions at once: nothing within the three days is lost,
        // nothing beyond them is left, and the file's order is kept.
        EXPECT_EQ(parsed->summary.uids, (QStringList{u"edge-before"_s, u"near"_s, u"edge-after"_s}));
        // The cut must hold for users in any zone, so the agendas are also compared at both far
        // ends of the UTC offsets.
        for (const char* zoneName : {"Europe/Berlin", "Pacific/Kiritimati", "Pacific/Pago_Pago"})
            EXPECT_EQ(agendaOf(*near, asked, asked, QTimeZone(zoneName)), agendaOf(file, asked, asked, QTimeZone(zoneName)))
                << zoneName;
    }
}

// The days of a file are read the same however it is written.
TEST(IcsFileReach, TheDaysAreTheSameHoweverTheFileIsWritten) {
    // One timed and one all-day event, so the reach has to span from the first to the second, 1 to
    // 28 December, and not stop at either.
    const QByteArray file = calendarWith("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261201T100000Z\r\nEND:VEVENT\r\n"
                                         "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20261228\r\nEND:VEVENT\r\n");
    for (const Writing& writing : writings) {
        SCOPED_TRACE(writing.what);
        const std::optional<IcsFile::Reach> reach = IcsFile::reach(writing.write(file));
        ASSERT_TRUE(reach);
        EXPECT_EQ(reach->first, QDate(2026, 12, 1));
        EXPECT_EQ(reach->last, QDate(2026, 12, 28));
    }
    // A file that ends inside its calendar shows no days, however its last line is written.
    EXPECT_FALSE(IcsFile::reach(file.chopped(QByteArray("END:VCALENDAR\r\n").size())));
    // The leading space makes the added line a continuation, so the last line unfolds to
    // "END:VCALENDARX" and no longer closes the calendar.
    EXPECT_FALSE(IcsFile::reach(file + " X\r\n"));
}
