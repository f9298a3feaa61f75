/*
 * Reads the same calendar bytes in two ways, through libical's component tree and through IcsFile,
 * and demands equal lists of open and completed to-dos and equal summary flags. Small builders put
 * iCalendar text together, one reader function for each way turns the bytes into a common result,
 * and a helper compares the two results in three time zones. The first test also fixes which
 * inputs PlainTodos::read accepts. The second runs the same comparison over the .ics files below
 * the fixtures folder.
 */
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/IcsFile.h"
#include "platform/calendar/PlainTodos.h"
#include "platform/calendar/TodoReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The argument must be whole lines, each with its CRLF, because the closing line is appended right
// behind it. An empty argument gives a calendar without components, and two results joined give a
// file of two calendars.
QByteArray calendarWith(const QByteArray& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

// Two calls that leave out the uid share "t1". The override case needs that: its RECURRENCE-ID
// component belongs to the repeating to-do only through the same UID.
QByteArray todoWith(const QByteArray& lines, const QByteArray& uid = "t1") {
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20261201T080000Z\r\n" + lines + "END:VTODO\r\n";
}

// The RRULE lines here belong to the zone, so a to-do beside them still counts as plain. One of
// them has BYMONTH before FREQ, which must not matter either.
const QByteArray berlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "DTSTART:19700329T020000\r\nRRULE:BYMONTH=3;FREQ=YEARLY;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\n";

// No system zone has this TZID, so the offset of +03:00 can come only from the definition in the
// file.
const QByteArray ownZone =
    "BEGIN:VTIMEZONE\r\nTZID:Eigene Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\n"
    "TZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// What libical's tree gives for the file, to compare the text's reading with.
struct Read {
    QList<Reminder> open;
    QList<Reminder> completed;
    IcsFile::Summary summary;
    // Stays false in the empty result a failed reading returns, which tells an unreadable file
    // from a readable one without to-dos.
    bool parses = false;
};

// The root owns the tree, so the lists and flags are taken from it before it goes out of scope at
// the end.
Read byLibical(const QByteArray& bytes, const QTimeZone& zone) {
    IcalTree::keepErrorsQuiet();
    const IcalTree::Component root = IcalTree::parse(bytes);
    if (!root)
        return {};
    // The summary starts out empty and gets just the two flags that are compared later.
    Read read{TodoReader::openTodos(root.get(), zone), TodoReader::completedTodos(root.get()), {}, true};
    read.summary.holdsTodos = !IcalTree::componentsOf(root.get(), ICAL_VTODO_COMPONENT).isEmpty();
    read.summary.holdsEvents = !IcalTree::componentsOf(root.get(), ICAL_VEVENT_COMPONENT).isEmpty();
    return read;
}

// Goes through IcsFile and not straight to PlainTodos::read, so files that the latter turns down
// are compared as well.
Read byFormat(const QByteArray& bytes, const QTimeZone& zone) {
    const std::optional<IcsFile::Document> document = IcsFile::parsed(bytes);
    if (!document)
        return {};
    return {IcsFile::openTodos(*document, zone), IcsFile::completedTodos(*document), document->summary, true};
}

// The same lists and the same file summary as libical gives, in every zone.
void expectSameAsLibical(const QByteArray& bytes, const std::string& name) {
    // The zone decides what dates and floating times mean. The floating 02:30 on 28 March 2027
    // does not exist in Berlin, where clocks jump from 02:00 to 03:00, but does in UTC and New
    // York.
    for (const char* zoneName : {"UTC", "Europe/Berlin", "America/New_York"}) {
        const QTimeZone zone(zoneName);
        const Read libical = byLibical(bytes, zone);
        const Read text = byFormat(bytes, zone);
        // The lists alone would not show a failure on one side: a file without to-dos gives empty
        // lists whether it was read or not.
        EXPECT_EQ(text.parses, libical.parses) << name << " in " << zoneName;
        EXPECT_EQ(text.open, libical.open) << name << " in " << zoneName;
        EXPECT_EQ(text.completed, libical.completed) << name << " in " << zoneName;
        // The summary is made without the zone, so the message names only the file.
        EXPECT_EQ(text.summary.holdsTodos, libical.summary.holdsTodos) << name;
        EXPECT_EQ(text.summary.holdsEvents, libical.summary.holdsEvents) << name;
    }
}

// Files of to-dos that neither repeat nor override are read from their text, and give the
// lists libical gives; files that repeat, override, hold events or write their times in forms
// only libical reads rightly are left to libical.
TEST(PlainTodos, ReadsPlainToDosAsLibicalDoesAndLeavesTheRestToIt) {
    struct Case {
        const char* name;
        QByteArray file;
        // Whether PlainTodos::read must return a value. The comparison with libical is made in
        // both cases.
        bool plain;
    };
    // Several refused files differ from an accepted one in a single detail:
    // DUE;VALUE=DATE:20261216 is plain and DUE:20261216 is not, STATUS:COMPLETED is plain and
    // STATUS:completed is not. When a form moves from one group to the other, its flag changes but
    // the lists must stay equal.
    const Case cases[] = {
        {"a date due", calendarWith(todoWith("SUMMARY:Milch kaufen\r\nDUE;VALUE=DATE:20261216\r\n")), true},
        {"escapes in the title",
         calendarWith(todoWith("SUMMARY:Milch\\, Brot\\; Eier\\\\Quark\\nund\\NKäse\r\nSTATUS:NEEDS-ACTION\r\n")), true},
        {"a UTC time due, a leap second", calendarWith(todoWith("SUMMARY:Bank\r\nDUE:20261216T235960Z\r\n")), true},
        {"a named zone with its own definition",
         calendarWith(berlinZone + todoWith("SUMMARY:Zahnarzt\r\nDUE;TZID=Europe/Berlin:20261216T100000\r\n")), true},
        {"a quoted Windows zone name",
         calendarWith(todoWith("SUMMARY:Call\r\nDUE;TZID=\"W. Europe Standard Time\":20261216T100000\r\n")), true},
        {"a floating time the clocks skip",
         calendarWith(todoWith("SUMMARY:Früh\r\nDUE;VALUE=DATE-TIME:20270328T023000\r\n")), true},
        {"done, cancelled and open",
         calendarWith(todoWith("SUMMARY:Erledigt\r\nSTATUS:COMPLETED\r\n", "a") +
                      todoWith("SUMMARY:Abgesagt\r\nSTATUS:CANCELLED\r\n", "b") +
                      todoWith("SUMMARY:Gemacht\r\nCOMPLETED:20261210T090000Z\r\n", "c") +
                      todoWith("SUMMARY:Offen\r\nSTATUS:IN-PROCESS\r\n", "d")),
         true},
        {"an alarm, folded lines, lower-case names, line feeds alone",
         "\xEF\xBB\xBF" + QByteArray("begin:vcalendar\nversion:2.0\nBEGIN:VTODO\nuid:t1\nsummary:Ein sehr langer Titel, der "
                                     "\n umgebrochen ist\ndue;value=date:20261216\nBEGIN:VALARM\nACTION:DISPLAY\n"
                                     "TRIGGER:-PT15M\nEND:VALARM\nEND:VTODO\nend:vcalendar\n"),
         true},
        {"no UID, no title, no due, a UID twice",
         calendarWith("BEGIN:VTODO\r\nDTSTAMP:20261201T080000Z\r\nEND:VTODO\r\n" + todoWith("SUMMARY:x\r\n", "same") +
                      todoWith("SUMMARY:y\r\n", "same")),
         true},
        {"a start alone is no due", calendarWith(todoWith("SUMMARY:Los\r\nDTSTART:20261216T100000Z\r\n")), true},
        {"a rule", calendarWith(todoWith("SUMMARY:Müll\r\nDUE;VALUE=DATE:20261216\r\nRRULE:FREQ=WEEKLY\r\n")), false},
        {"an override",
         calendarWith(todoWith("SUMMARY:Müll\r\nDUE;VALUE=DATE:20261216\r\nRRULE:FREQ=WEEKLY\r\n") +
                      todoWith("SUMMARY:Müll\r\nRECURRENCE-ID;VALUE=DATE:20261223\r\nSTATUS:COMPLETED\r\n")),
         false},
        {"excluded dates", calendarWith(todoWith("SUMMARY:x\r\nDUE;VALUE=DATE:20261216\r\nEXDATE;VALUE=DATE:20261216\r\n")),
         false},
        {"an event beside it",
         calendarWith(todoWith("SUMMARY:x\r\n") + "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20261216T100000Z\r\nEND:VEVENT\r\n"),
         false},
        {"a calendar name", calendarWith("X-WR-CALNAME:Einkauf\r\n" + todoWith("SUMMARY:x\r\n")), false},
        {"a date without its value type", calendarWith(todoWith("SUMMARY:x\r\nDUE:20261216\r\n")), false},
        {"a date with a stray UTC mark", calendarWith(todoWith("SUMMARY:x\r\nDUE:20261216Z\r\n")), false},
        {"a start and a duration", calendarWith(todoWith("SUMMARY:x\r\nDTSTART:20261216T100000Z\r\nDURATION:PT1H\r\n")),
         false},
        {"an escape libical may read otherwise", calendarWith(todoWith("SUMMARY:a\\tb\r\n")), false},
        {"a zone only the file defines",
         calendarWith(ownZone + todoWith("SUMMARY:x\r\nDUE;TZID=Eigene Zone:20261216T100000\r\n")), false},
        {"a status in lower case", calendarWith(todoWith("SUMMARY:x\r\nSTATUS:completed\r\n")), false},
        {"an empty title", calendarWith(todoWith("SUMMARY:\r\n")), false},
        {"two calendars", calendarWith(todoWith("SUMMARY:x\r\n")) + calendarWith(todoWith("SUMMARY:y\r\n", "t2")), false},
        {"no end", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:x\r\nEND:VTODO\r\n", false},
        {"no to-do", calendarWith(QByteArray()), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainTodos::read(c.file).has_value(), c.plain) << c.name;
        // Runs for refused files too. For the calendar without an end line, both ways must agree
        // on whether it can be read at all.
        expectSameAsLibical(c.file, c.name);
    }
}

// The project's calendar fixtures read as libical reads them, whichever way each is read.
TEST(PlainTodos, FixturesGiveTheListsLibicalGives) {
    // The folder has to be a string literal set at build time, since QStringLiteral takes no
    // runtime value.
    QDirIterator files(QStringLiteral(VELMORA_TEST_FIXTURES), {u"*.ics"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        // Stops the test here, because a file that did not open would be read as empty bytes, and
        // both ways could agree on those.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        expectSameAsLibical(file.readAll(), file.fileName().toStdString());
        ++read;
    }
    // A missing or empty folder would skip the loop and let the test pass without comparing
    // anything.
    EXPECT_GT(read, 0);
}

}
