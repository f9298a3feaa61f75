#include "platform/calendar/IcsFile.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A weekly to-do as calendar clients write one: stamped, changed once, with folded and
// unknown lines and an alarm, all of which must stay as they are.
QByteArray weeklyTodo(const QByteArray& due, const QByteArray& setLines, const QByteArray& rule = "RRULE:FREQ=WEEKLY") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:pflanzen\r\n"
           "DTSTAMP:20261201T080000Z\r\nLAST-MODIFIED:20261201T080000Z\r\nSEQUENCE:2\r\nSUMMARY:Water the plants\r\n"
           "DESCRIPTION:Die großen im Flur\\, dann\r\n  die auf dem Balkon\r\nX-CLIENT-COLOUR:#00ff00\r\n" +
           due + "\r\n" + rule + "\r\n" + setLines + "STATUS:NEEDS-ACTION\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
           "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// What the file holds after a check-off at `now` that moved the to-do: only its times, the
// count and the record of the change differ.
QByteArray movedTo(QByteArray file, const QByteArray& due, const QByteArray& newDue, const QDateTime& now) {
    const QByteArray stamp = now.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
    file.replace(due + "\r\n", newDue + "\r\n");
    file.replace("DTSTAMP:20261201T080000Z", "DTSTAMP:" + stamp);
    file.replace("LAST-MODIFIED:20261201T080000Z", "LAST-MODIFIED:" + stamp);
    file.replace("SEQUENCE:2", "SEQUENCE:3");
    return file;
}

}

// Checked off, a repeating to-do moves on to the next instance of its whole recurrence set:
// exclusions compare as instants (or days), whatever zone they are written in; extra dates count.
TEST(TodoCompletion, ARepeatingToDoMovesOnToTheNextInstanceOfItsSet) {
    struct Case {
        const char* what;
        QByteArray zone;  // the user's, and the DUE's
        QByteArray setLines;
        QByteArray newDue;
        QByteArray rule = "RRULE:FREQ=WEEKLY";
        QByteArray newRule = "RRULE:FREQ=WEEKLY";
    };
    const Case cases[] = {
        {"an exclusion in UTC", "Europe/Berlin", "EXDATE:20261227T090000Z\r\n", "20270103T100000"},
        {"an exclusion in London", "Europe/Berlin", "EXDATE;TZID=Europe/London:20261227T090000\r\n", "20270103T100000"},
        {"an exclusion of the day", "Europe/Berlin", "EXDATE;VALUE=DATE:20261227\r\n", "20270103T100000"},
        {"an exclusion of an hour later is none", "Europe/Berlin", "EXDATE:20261227T100000Z\r\n", "20261227T100000"},
        {"an exclusion in UTC, in New York", "America/New_York", "EXDATE:20261227T150000Z\r\n", "20270103T100000"},
        {"an exclusion in Berlin, in New York", "America/New_York", "EXDATE;TZID=Europe/Berlin:20261227T160000\r\n",
         "20270103T100000"},
        {"an exclusion in UTC, in Tokyo", "Asia/Tokyo", "EXDATE:20261227T010000Z\r\n", "20270103T100000"},
        {"an exclusion of the day, in Tokyo", "Asia/Tokyo", "EXDATE;VALUE=DATE:20261227\r\n", "20270103T100000"},
        // Moved onto an extra date, the rule keeps its Sundays.
        {"an extra date before the next", "Europe/Berlin", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         "20261223T100000", "RRULE:FREQ=WEEKLY", "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {"an extra date in UTC", "Europe/Berlin", "RDATE:20261223T090000Z\r\n", "20261223T100000", "RRULE:FREQ=WEEKLY",
         "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {"an extra day, at the series' time", "Europe/Berlin", "RDATE;VALUE=DATE:20261223\r\n", "20261223T100000",
         "RRULE:FREQ=WEEKLY", "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {"an extra date after the next", "Europe/Berlin", "RDATE;TZID=Europe/Berlin:20261229T100000\r\n",
         "20261227T100000"},
        {"an excluded extra date", "Europe/Berlin",
         "RDATE;TZID=Europe/Berlin:20261223T100000\r\nEXDATE:20261223T090000Z\r\n", "20261227T100000"},
        {"an extra date in Tokyo", "Asia/Tokyo", "RDATE:20261223T010000Z\r\n", "20261223T100000", "RRULE:FREQ=WEEKLY",
         "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {"an extra date in New York", "America/New_York", "RDATE;TZID=America/New_York:20261222T180000\r\n",
         "20261222T180000", "RRULE:FREQ=WEEKLY", "RRULE:FREQ=WEEKLY;BYDAY=SU;BYHOUR=10"},
        {"an excluded instance within a count", "Europe/Berlin", "EXDATE:20261227T090000Z\r\n", "20270103T100000",
         "RRULE:FREQ=WEEKLY;COUNT=3", "RRULE:FREQ=WEEKLY;COUNT=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QTimeZone zone(c.zone);
        const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), zone);
        const QByteArray due = "DUE;TZID=" + c.zone + ":20261220T100000";
        const QByteArray before = weeklyTodo(due, c.setLines, c.rule);

        const std::optional<QByteArray> after = IcsFile::completed(before, u"pflanzen"_s, now);

        ASSERT_TRUE(after);
        QByteArray expected = movedTo(before, due, "DUE;TZID=" + c.zone + ':' + c.newDue, now);
        expected.replace(c.rule + "\r\n", c.newRule + "\r\n");
        // An extra date the to-do now stands on leaves the file.
        if (c.setLines.startsWith("RDATE") && c.newDue != "20261227T100000")
            expected.replace(c.setLines, "");
        EXPECT_EQ(*after, expected);
        const std::optional<IcsFile::Document> document = IcsFile::parsed(*after);
        ASSERT_TRUE(document);
        const QList<Reminder> open = IcsFile::openTodos(*document, zone);
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open.first().due->toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1(), c.newDue);
    }
}

// The change records itself where the item has no record yet; an event moved does the same.
TEST(TodoCompletion, AChangeAddsTheRecordsAnItemLacks) {
    const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), QTimeZone("Asia/Tokyo"));
    const QByteArray bare = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nDUE:20261220T100000Z\r\nRRULE:FREQ=DAILY\r\n"
                            "END:VTODO\r\nEND:VCALENDAR\r\n";
    QByteArray expected = bare;
    expected.replace("DUE:20261220T100000Z\r\nRRULE:FREQ=DAILY\r\n",
                     "DUE:20261221T100000Z\r\nRRULE:FREQ=DAILY\r\nDTSTAMP:20261220T030000Z\r\n"
                     "LAST-MODIFIED:20261220T030000Z\r\nSEQUENCE:1\r\n");
    EXPECT_EQ(IcsFile::completed(bare, u"t"_s, now), std::optional(expected));

    // Completed for good, the to-do's times stay: its sequence too.
    const QByteArray single = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nDTSTAMP:20261201T080000Z\r\nSEQUENCE:4\r\n"
                              "DUE:20261220T100000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    expected = single;
    expected.replace("DTSTAMP:20261201T080000Z", "DTSTAMP:20261220T030000Z");
    expected.replace("END:VTODO", "STATUS:COMPLETED\r\nCOMPLETED:20261220T030000Z\r\nPERCENT-COMPLETE:100\r\n"
                                  "LAST-MODIFIED:20261220T030000Z\r\nEND:VTODO");
    EXPECT_EQ(IcsFile::completed(single, u"t"_s, now), std::optional(expected));

    const QByteArray event = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nSEQUENCE;X-A=1:7\r\nDTSTART:20261220T100000Z\r\n"
                             "DTEND:20261220T110000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    expected = event;
    expected.replace("SEQUENCE;X-A=1:7\r\nDTSTART:20261220T100000Z\r\nDTEND:20261220T110000Z\r\n",
                     "SEQUENCE;X-A=1:8\r\nDTSTART:20271220T100000Z\r\nDTEND:20271220T110000Z\r\n"
                     "DTSTAMP:20261220T030000Z\r\nLAST-MODIFIED:20261220T030000Z\r\n");
    const QDateTime start(QDate(2027, 12, 20), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(IcsFile::moved(event, u"e"_s, start, start.addSecs(3600), false, now), std::optional(expected));
}

namespace {

// The starts of the to-do's recurrence set over the next four months, read as an event's.
QStringList instancesOf(QByteArray todo, const QTimeZone& zone) {
    todo.replace("BEGIN:VTODO", "BEGIN:VEVENT").replace("END:VTODO", "END:VEVENT").replace("\r\nDUE;", "\r\nDTSTART;");
    const std::optional<IcsFile::Document> document = IcsFile::parsed(todo);
    if (!document)
        return {u"unreadable"_s};
    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0), zone);
    QStringList starts;
    for (const CalendarEvent& event : IcsFile::occurrences(*document, from, from.addMonths(4), zone).events)
        starts.append(event.start.toString(u"yyyyMMdd'T'HHmm"_s));
    starts.sort();
    return starts;
}

}

// Moved on past an extra date, a to-do keeps the instances its rule gave from the old start: the
// file reads as the series before, less the instance checked off.
TEST(TodoCompletion, MovedOntoAnExtraDateTheSeriesLosesOnlyTheInstanceCheckedOff) {
    struct Case {
        const char* what;
        QByteArray rule;
        QByteArray setLines;
        QByteArray newRule;
    };
    const Case cases[] = {
        {"weekly", "RRULE:FREQ=WEEKLY", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n", "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        // Counted, the start goes to the rule's next date and the extra date stays before it.
        {"weekly, counted", "RRULE:FREQ=WEEKLY;COUNT=3", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         "RRULE:FREQ=WEEKLY;COUNT=2"},
        {"weekly, counted to its start", "RRULE:FREQ=WEEKLY;COUNT=1", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         ""},
        {"weekly, an instance moved", "RRULE:FREQ=WEEKLY",
         "EXDATE;TZID=Europe/Berlin:20261227T100000\r\nRDATE;TZID=Europe/Berlin:20261228T100000\r\n",
         "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {"every other week", "RRULE:FREQ=WEEKLY;INTERVAL=2", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU;WKST=SU"},
        {"weekly, at another hour", "RRULE:FREQ=WEEKLY", "RDATE;TZID=Europe/Berlin:20261222T183000\r\n",
         "RRULE:FREQ=WEEKLY;BYDAY=SU;BYHOUR=10;BYMINUTE=0"},
        {"monthly", "RRULE:FREQ=MONTHLY", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=20"},
        {"monthly, counted", "RRULE:FREQ=MONTHLY;COUNT=3", "RDATE;TZID=Europe/Berlin:20270105T100000\r\n",
         "RRULE:FREQ=MONTHLY;COUNT=2"},
        {"daily", "RRULE:FREQ=DAILY", "RDATE;TZID=Europe/Berlin:20261220T150000\r\n",
         "RRULE:FREQ=DAILY;BYHOUR=10"},
    };
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), zone);
    const QByteArray due = "DUE;TZID=Europe/Berlin:20261220T100000";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = weeklyTodo(due, c.setLines, c.rule);

        const std::optional<QByteArray> after = IcsFile::completed(before, u"pflanzen"_s, now);

        ASSERT_TRUE(after);
        if (c.newRule.isEmpty())
            EXPECT_FALSE(after->contains("RRULE")) << after->toStdString();
        else
            EXPECT_TRUE(after->contains("\r\n" + c.newRule + "\r\n")) << after->toStdString();
        QStringList left = instancesOf(before, zone);
        ASSERT_EQ(left.value(0), u"20261220T1000"_s);
        left.removeFirst();
        EXPECT_EQ(instancesOf(*after, zone), left);
        const QList<Reminder> open = IcsFile::openTodos(*IcsFile::parsed(*after), zone);
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open.first().due->toString(u"yyyyMMdd'T'HHmm"_s), left.value(0));
    }
}

namespace {

// The days a to-do is due on as it is checked off again and again, up to `rounds` of them;
// "done" once it is completed. Each file written must read as the rest of the original series.
QStringList duesWhileCheckingOff(QByteArray file, const QTimeZone& zone, int rounds, QStringList* leftovers) {
    QStringList dues;
    const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), zone);
    for (int round = 0; round < rounds; ++round) {
        const std::optional<IcsFile::Document> document = IcsFile::parsed(file);
        if (!document)
            return dues << u"unreadable"_s;
        const QList<Reminder> open = IcsFile::openTodos(*document, zone);
        if (open.isEmpty())
            return dues << u"done"_s;
        const QString due = open.first().due ? open.first().due->toString(u"yyyyMMdd'T'HHmm"_s) : u"none"_s;
        dues.append(due);
        // The written series starts at the instance the to-do shows.
        const QStringList instances = instancesOf(file, zone);
        if (!instances.isEmpty() && instances.first() != due)
            leftovers->append(due + u" shown, the series starts "_s + instances.first());
        const std::optional<QByteArray> after = IcsFile::completed(file, u"pflanzen"_s, now);
        if (!after)
            return dues << u"not checked off"_s;
        file = *after;
    }
    // Extra dates checked off leave the file.
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith("RDATE"))
            for (const QByteArray& date : line.mid(line.indexOf(':') + 1).trimmed().split(','))
                for (const QString& due : dues)
                    if (due.startsWith(QString::fromLatin1(date.left(8))))
                        leftovers->append(u"RDATE kept: "_s + QString::fromLatin1(date));
    return dues;
}

}

// Checked off again and again, a to-do is due on each date of its original series in turn and
// on no other, as recurrence readers expand the series: COUNT counts the rule's dates, an extra
// date out of step with an INTERVAL keeps the rule's own steps, dates checked off leave the file.
TEST(TodoCompletion, CheckedOffAgainAndAgainAToDoFollowsItsOriginalSeries) {
    struct Case {
        const char* what;
        QByteArray due;
        QByteArray rule;
        QByteArray setLines;
        QStringList dues;
    };
    const Case cases[] = {
        {"monthly last Friday, counted, an extra date between", "DUE;VALUE=DATE:20261225",
         "RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=2", "RDATE;VALUE=DATE:20270110\r\n",
         {u"20261225T0000"_s, u"20270110T0000"_s, u"20270129T0000"_s, u"done"_s}},
        {"every other Sunday, an extra Tuesday in the week between", "DUE;VALUE=DATE:20261220",
         "RRULE:FREQ=WEEKLY;INTERVAL=2", "RDATE;VALUE=DATE:20261229\r\n",
         {u"20261220T0000"_s, u"20261229T0000"_s, u"20270103T0000"_s, u"20270117T0000"_s, u"20270131T0000"_s}},
        {"every other Sunday named, timed in Berlin", "DUE;TZID=Europe/Berlin:20261220T100000",
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU", "RDATE;TZID=Europe/Berlin:20261229T183000\r\n",
         {u"20261220T1000"_s, u"20261229T1830"_s, u"20270103T1000"_s, u"20270117T1000"_s}},
        // Weeks begun on Monday would take the Sunday into the Monday's week; libical's do not.
        {"every other Monday, an extra Sunday after it", "DUE;VALUE=DATE:20261221", "RRULE:FREQ=WEEKLY;INTERVAL=2",
         "RDATE;VALUE=DATE:20261227\r\n",
         {u"20261221T0000"_s, u"20261227T0000"_s, u"20270104T0000"_s, u"20270118T0000"_s}},
        // The start's week is Monday's by WKST: a Sunday start takes the Monday before it.
        {"every other Monday from a Sunday, an extra Wednesday", "DUE;VALUE=DATE:20261220",
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO", "RDATE;VALUE=DATE:20261223\r\n",
         {u"20261220T0000"_s, u"20261223T0000"_s, u"20261228T0000"_s, u"20270111T0000"_s}},
        {"every other Sunday from a Wednesday, weeks begun on Sunday", "DUE;VALUE=DATE:20261223",
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU;WKST=SU", "RDATE;VALUE=DATE:20261224\r\n",
         {u"20261223T0000"_s, u"20261224T0000"_s, u"20270103T0000"_s, u"20270117T0000"_s}},
        {"every other day, an extra day out of step", "DUE;VALUE=DATE:20261220", "RRULE:FREQ=DAILY;INTERVAL=2",
         "RDATE;VALUE=DATE:20261223\r\n",
         {u"20261220T0000"_s, u"20261222T0000"_s, u"20261223T0000"_s, u"20261224T0000"_s, u"20261226T0000"_s}},
        {"every other month, an extra day in the month between", "DUE;VALUE=DATE:20261220",
         "RRULE:FREQ=MONTHLY;INTERVAL=2", "RDATE;VALUE=DATE:20270105\r\n",
         {u"20261220T0000"_s, u"20270105T0000"_s, u"20270220T0000"_s, u"20270420T0000"_s}},
        {"weekly, counted, an extra date in step", "DUE;TZID=Europe/Berlin:20261220T100000",
         "RRULE:FREQ=WEEKLY;COUNT=3", "RDATE;TZID=Europe/Berlin:20261223T100000\r\n",
         {u"20261220T1000"_s, u"20261223T1000"_s, u"20261227T1000"_s, u"20270103T1000"_s, u"done"_s}},
        {"counted to its start, then an extra date", "DUE;VALUE=DATE:20261220", "RRULE:FREQ=WEEKLY;COUNT=1",
         "RDATE;VALUE=DATE:20261223,20261230\r\n",
         {u"20261220T0000"_s, u"20261223T0000"_s, u"20261230T0000"_s, u"done"_s}},
        {"extra dates on one line, one before the start", "DUE;VALUE=DATE:20261220", "RRULE:FREQ=WEEKLY;COUNT=3",
         "RDATE;VALUE=DATE:20261201,20261229\r\n",
         {u"20261201T0000"_s, u"20261220T0000"_s, u"20261227T0000"_s, u"20261229T0000"_s, u"20270103T0000"_s,
          u"done"_s}},
        {"extra dates alone", "DUE;VALUE=DATE:20261220", "X-NO-RULE:1", "RDATE;VALUE=DATE:20261224,20261231\r\n",
         {u"20261220T0000"_s, u"20261224T0000"_s, u"20261231T0000"_s, u"done"_s}},
    };
    const QTimeZone zone("Europe/Berlin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList leftovers;
        const QStringList dues = duesWhileCheckingOff(weeklyTodo(c.due, c.setLines, c.rule), zone,
                                                      int(c.dues.size()), &leftovers);
        EXPECT_EQ(dues, c.dues);
        EXPECT_EQ(leftovers, QStringList());
    }
}

namespace {

// A daily to-do at 10:00 in Berlin for six days from 20 December, as a calendar client writes
// one with some instances changed on their own: each override is (RECURRENCE-ID day, lines).
QByteArray dailyWithOverrides(const QList<QPair<QByteArray, QByteArray>>& overrides,
                              const QByteArray& rule = "RRULE:FREQ=DAILY;COUNT=6") {
    QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:muell\r\n"
                      "DTSTAMP:20261201T080000Z\r\nSEQUENCE:1\r\nSUMMARY:Muell rausbringen\r\n"
                      "DTSTART;TZID=Europe/Berlin:20261220T100000\r\nDUE;TZID=Europe/Berlin:20261220T100000\r\n" +
                      rule + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
    for (const auto& [day, lines] : overrides)
        file += "BEGIN:VTODO\r\nUID:muell\r\nDTSTAMP:20261201T080000Z\r\nSEQUENCE:1\r\nSUMMARY:Muell rausbringen\r\n"
                "RECURRENCE-ID;TZID=Europe/Berlin:202612" + day + "T100000\r\nX-CLIENT-NOTE:kept\r\n" + lines +
                "END:VTODO\r\n";
    return file + "END:VCALENDAR\r\n";
}

QByteArray movedTo(const QByteArray& when) {
    return "DTSTART;TZID=Europe/Berlin:" + when + "\r\nDUE;TZID=Europe/Berlin:" + when + "\r\nSTATUS:NEEDS-ACTION\r\n";
}

// The components of the file with that UID, as text, in file order.
QList<QByteArray> componentsOf(const QByteArray& file) {
    QList<QByteArray> found;
    for (qsizetype at = file.indexOf("BEGIN:VTODO"); at >= 0; at = file.indexOf("BEGIN:VTODO", at + 1))
        found.append(file.mid(at, file.indexOf("END:VTODO", at) - at));
    return found;
}

}

// Checked off again and again, a to-do with instances changed on their own closes its open
// instances in the order they are due, each overridden one as itself; one cancelled is never
// listed nor checked off. No component is lost: every override ends done (or stays cancelled).
TEST(TodoCompletion, InstancesChangedOnTheirOwnAreCheckedOffInTheOrderTheyAreDue) {
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> overrides;
        QStringList dues;
        QByteArray rule = "RRULE:FREQ=DAILY;COUNT=6";
    };
    const Case cases[] = {
        {"an instance moved two days earlier",
         {{"23", movedTo("20261221T080000")}},
         {u"20261220T1000"_s, u"20261221T0800"_s, u"20261221T1000"_s, u"20261222T1000"_s, u"20261224T1000"_s,
          u"20261225T1000"_s, u"done"_s}},
        {"an instance cancelled",
         {{"21", "STATUS:CANCELLED\r\n"}},
         {u"20261220T1000"_s, u"20261222T1000"_s, u"20261223T1000"_s, u"20261224T1000"_s, u"20261225T1000"_s,
          u"done"_s}},
        {"the first instance cancelled",
         {{"20", "STATUS:CANCELLED\r\n"}},
         {u"20261221T1000"_s, u"20261222T1000"_s, u"20261223T1000"_s, u"20261224T1000"_s, u"20261225T1000"_s,
          u"done"_s}},
        {"the last instance cancelled",
         {{"25", "STATUS:CANCELLED\r\n"}},
         {u"20261220T1000"_s, u"20261221T1000"_s, u"20261222T1000"_s, u"20261223T1000"_s, u"20261224T1000"_s,
          u"done"_s}},
        {"an instance moved past two others",
         {{"21", movedTo("20261223T180000")}},
         {u"20261220T1000"_s, u"20261222T1000"_s, u"20261223T1000"_s, u"20261223T1800"_s, u"20261224T1000"_s,
          u"20261225T1000"_s, u"done"_s}},
        {"the last instance moved first",
         {{"25", movedTo("20261219T120000")}},
         {u"20261219T1200"_s, u"20261220T1000"_s, u"20261221T1000"_s, u"20261222T1000"_s, u"20261223T1000"_s,
          u"20261224T1000"_s, u"done"_s}},
        {"two moved, one cancelled",
         {{"24", movedTo("20261220T090000")}, {"22", "STATUS:CANCELLED\r\n"}, {"20", movedTo("20261221T120000")}},
         {u"20261220T0900"_s, u"20261221T1000"_s, u"20261221T1200"_s, u"20261223T1000"_s, u"20261225T1000"_s,
          u"done"_s}},
        {"an instance moved earlier, the rule without end",
         {{"23", movedTo("20261221T080000")}},
         {u"20261220T1000"_s, u"20261221T0800"_s, u"20261221T1000"_s, u"20261222T1000"_s, u"20261224T1000"_s},
         "RRULE:FREQ=DAILY"},
    };
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), zone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = dailyWithOverrides(c.overrides, c.rule);
        QStringList dues;
        while (dues.size() < c.dues.size()) {
            const std::optional<IcsFile::Document> document = IcsFile::parsed(file);
            ASSERT_TRUE(document);
            const QList<Reminder> open = IcsFile::openTodos(*document, zone);
            if (open.isEmpty()) {
                dues.append(u"done"_s);
                break;
            }
            ASSERT_EQ(open.size(), 1);
            dues.append(open.first().due->toString(u"yyyyMMdd'T'HHmm"_s));
            const std::optional<QByteArray> after = IcsFile::completed(file, u"muell"_s, now);
            ASSERT_TRUE(after);
            file = *after;
        }
        EXPECT_EQ(dues, c.dues);
        // Every override is still there with its own lines, done or cancelled once its time came.
        const QList<QByteArray> components = componentsOf(file);
        for (const auto& [day, lines] : c.overrides) {
            const QByteArray id = "RECURRENCE-ID;TZID=Europe/Berlin:202612" + day + "T100000";
            const auto override = std::find_if(components.begin(), components.end(),
                                               [&](const QByteArray& component) { return component.contains(id); });
            ASSERT_NE(override, components.end()) << id.toStdString();
            EXPECT_TRUE(override->contains("X-CLIENT-NOTE:kept\r\n"));
            if (lines.contains("CANCELLED")) {
                EXPECT_TRUE(override->contains("STATUS:CANCELLED\r\n") && !override->contains("COMPLETED"));
            } else if (c.dues.last() == u"done"_s) {
                EXPECT_TRUE(override->contains("STATUS:COMPLETED\r\n")) << override->toStdString();
            }
        }
        if (c.dues.last() == u"done"_s) {
            EXPECT_TRUE(components.first().contains("STATUS:COMPLETED\r\n"));
        }
    }
}

// The override due first is completed where it stands: its status, completion and record of the
// change, every other line of the file as it was.
TEST(TodoCompletion, AnOverrideDueFirstIsCompletedAsItself) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), zone);
    const QByteArray before = dailyWithOverrides({{"23", movedTo("20261221T080000")}});
    const QByteArray movedOn = *IcsFile::completed(before, u"muell"_s, now);

    const std::optional<QByteArray> after = IcsFile::completed(movedOn, u"muell"_s, now);

    QByteArray expected = movedOn;
    expected.replace("X-CLIENT-NOTE:kept\r\nDTSTART;TZID=Europe/Berlin:20261221T080000\r\n"
                     "DUE;TZID=Europe/Berlin:20261221T080000\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO",
                     "X-CLIENT-NOTE:kept\r\nDTSTART;TZID=Europe/Berlin:20261221T080000\r\n"
                     "DUE;TZID=Europe/Berlin:20261221T080000\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261220T110000Z\r\n"
                     "PERCENT-COMPLETE:100\r\nLAST-MODIFIED:20261220T110000Z\r\nEND:VTODO");
    const qsizetype override = expected.indexOf("RECURRENCE-ID");
    expected.replace(expected.lastIndexOf("DTSTAMP:20261201T080000Z", override), 24, "DTSTAMP:20261220T110000Z");
    EXPECT_EQ(after, std::optional(expected));
}

// An instance due before the first open one of its set, which is moved later, is done as a copy
// of the to-do that overrides it; the to-do itself stays where it is.
TEST(TodoCompletion, AnInstanceDueBeforeAMovedOneIsDoneAsACopyOfItsOwn) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), zone);
    const QByteArray before = dailyWithOverrides({{"20", movedTo("20261221T180000")}});

    const std::optional<QByteArray> after = IcsFile::completed(before, u"muell"_s, now);

    ASSERT_TRUE(after);
    QByteArray expected = before;
    const QByteArray copy =
        "BEGIN:VTODO\r\nUID:muell\r\nSEQUENCE:1\r\nSUMMARY:Muell rausbringen\r\n"
        "RECURRENCE-ID;TZID=Europe/Berlin:20261221T100000\r\nDTSTART;TZID=Europe/Berlin:20261221T100000\r\n"
        "DUE;TZID=Europe/Berlin:20261221T100000\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261220T110000Z\r\n"
        "PERCENT-COMPLETE:100\r\nDTSTAMP:20261220T110000Z\r\nLAST-MODIFIED:20261220T110000Z\r\nEND:VTODO\r\n";
    expected.insert(expected.indexOf("END:VTODO\r\n") + 11, copy);
    EXPECT_EQ(*after, expected);
    const QList<Reminder> open = IcsFile::openTodos(*IcsFile::parsed(*after), zone);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().due, QDateTime(QDate(2026, 12, 21), QTime(18, 0), zone));
}

// An override of an instance and every later one (RANGE=THISANDFUTURE) is a range: checked off,
// only its instance is done, and the later ones keep its changes, open until each is checked off.
TEST(TodoCompletion, AnOverrideOfEveryLaterInstanceIsCheckedOffOneInstanceAtATime) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), zone);
    QByteArray file = dailyWithOverrides({{"22", movedTo("20261222T180000")}});
    file.replace("RECURRENCE-ID;TZID", "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID");
    file.replace(file.lastIndexOf("SUMMARY:Muell rausbringen"), 25, "SUMMARY:Muell abends");
    QStringList dues;
    for (int round = 0; round < 8; ++round) {
        const QList<Reminder> open = IcsFile::openTodos(*IcsFile::parsed(file), zone);
        if (open.isEmpty()) {
            dues.append(u"done"_s);
            break;
        }
        ASSERT_EQ(open.size(), 1);
        dues.append(open.first().due->toString(u"ddHHmm"_s));
        const std::optional<QByteArray> after = IcsFile::completed(file, u"muell"_s, now);
        ASSERT_TRUE(after);
        file = *after;
        // No range stands completed: to any reader, that would close every instance after it.
        for (const QByteArray& component : componentsOf(file))
            EXPECT_FALSE(component.contains("RANGE=THISANDFUTURE") && component.contains("COMPLETED"))
                << component.toStdString();
    }
    EXPECT_EQ(dues, (QStringList{u"201000"_s, u"211000"_s, u"221800"_s, u"231800"_s, u"241800"_s, u"251800"_s, u"done"_s}));
    // Each instance the range covered is done on its own, with the range's changes.
    for (const char* day : {"22", "23", "24", "25"}) {
        const QByteArray id = QByteArray("RECURRENCE-ID;TZID=Europe/Berlin:202612") + day + "T100000";
        const QList<QByteArray> components = componentsOf(file);
        const auto done = std::find_if(components.begin(), components.end(),
                                       [&](const QByteArray& component) { return component.contains(id); });
        ASSERT_NE(done, components.end()) << id.toStdString();
        EXPECT_TRUE(done->contains("STATUS:COMPLETED") && done->contains("SUMMARY:Muell abends") &&
                    done->contains(QByteArray("DUE;TZID=Europe/Berlin:202612") + day + "T180000"))
            << done->toStdString();
    }
}

// A range (RANGE=THISANDFUTURE) another client wrote done or cancelled closes its instance and
// every later one, up to the next range; a later instance's own override stands where it was
// written after the range. Listed and checked off again and again, a daily to-do from 20
// December is due on these days, each once, and then done.
TEST(TodoCompletion, ARangeWrittenDoneClosesEveryLaterInstance) {
    struct Case {
        const char* fixture;
        QStringList dues;
    };
    const Case cases[] = {
        {"todo-range-completed.ics", {u"20"_s, u"21"_s, u"done"_s}},
        {"todo-range-cancelled.ics", {u"20"_s, u"21"_s, u"done"_s}},
        {"todo-range-completed-then-open-range.ics", {u"20"_s, u"21"_s, u"24"_s, u"25"_s, u"done"_s}},
        {"todo-open-range-then-completed-range.ics", {u"20"_s, u"21"_s, u"22"_s, u"23"_s, u"done"_s}},
        {"todo-range-completed-single-reopened.ics", {u"20"_s, u"21"_s, u"24"_s, u"done"_s}},
        {"todo-range-completed-over-older-single.ics", {u"20"_s, u"21"_s, u"done"_s}},
    };
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), zone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        QFile fixture(QStringLiteral(VELMORA_TEST_FIXTURES "/calendar/ranges/") + QString::fromLatin1(c.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray file = fixture.readAll();
        QStringList dues;
        while (dues.size() < c.dues.size()) {
            const QList<Reminder> open = IcsFile::openTodos(*IcsFile::parsed(file), zone);
            if (open.isEmpty()) {
                dues.append(u"done"_s);
                // Nothing is left to check off, and no check-off claims a change.
                EXPECT_FALSE(IcsFile::completed(file, u"range"_s, now));
                break;
            }
            ASSERT_EQ(open.size(), 1);
            EXPECT_EQ(open.first().due->time(), QTime(10, 0));
            dues.append(open.first().due->toString(u"dd"_s));
            const std::optional<QByteArray> after = IcsFile::completed(file, u"range"_s, now);
            ASSERT_TRUE(after);
            file = *after;
        }
        EXPECT_EQ(dues, c.dues);
    }
}
