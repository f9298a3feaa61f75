#include "platform/calendar/CalendarStore.h"
#include "platform/store/UserDefaults.h"

#include "support/QtPrinters.h"
#include "support/TestCalendar.h"

#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

struct Shown {
    QString title;
    QDateTime start;
    QDateTime end;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.title.toStdString() << " " << shown.start.toUTC().toString(Qt::ISODate).toStdString() << "–"
         << shown.end.toUTC().toString(Qt::ISODate).toStdString();
}

QList<Shown> shown(const QList<CalendarEvent>& events) {
    QList<Shown> result;
    for (const CalendarEvent& event : events)
        result.append({event.title, event.start, event.end});
    return result;
}

const QByteArray todomanTodo =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:milch-1\r\n"
    "DTSTAMP:20261201T080000Z\r\nSUMMARY:Milch kaufen\r\nCATEGORIES:Einkauf,Haushalt\r\n"
    "DESCRIPTION:Die gute\\, aus dem Laden an der Ecke\r\n  (nicht die andere)\r\nX-TODOMAN-COLOUR:#ff0000\r\n"
    "STATUS:NEEDS-ACTION\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Milch\r\nEND:VALARM\r\n"
    "END:VTODO\r\nEND:VCALENDAR\r\n";

class CalendarStoreTest : public ::testing::Test {
protected:
    CalendarStore store() const { return CalendarStore(calendar.path(), berlin); }

    TestCalendar calendar{TestCalendar::christmasMorning()};
};

}

TEST_F(CalendarStoreTest, RealSamplesReadWithTheirZonesRecurrencesAndExceptions) {
    struct Case {
        const char* sample;
        QDateTime from;
        QDateTime to;
        QList<Shown> expected;
    };
    const Case cases[] = {
        // An overridden instance replaces its occurrence; the rule ends with UNTIL in UTC.
        {"khal_event_rrule_recuid.ics", local(2014, 6, 30), local(2014, 8, 31),
         {{u"Arbeit"_s, local(2014, 6, 30, 7), local(2014, 6, 30, 12)},
          {u"Arbeit"_s, local(2014, 7, 14, 7), local(2014, 7, 14, 12)},
          {u"Arbeit"_s, local(2014, 7, 21, 7), local(2014, 7, 21, 12)},
          {u"Arbeit"_s, local(2014, 7, 28, 7), local(2014, 7, 28, 12)},
          {u"Arbeit"_s, local(2014, 8, 4, 7), local(2014, 8, 4, 12)},
          {u"Arbeit"_s, local(2014, 7, 7, 9), local(2014, 7, 7, 14)}}},
        // An EXDATE in UTC removes the local occurrence; DURATION gives the end.
        {"khal_event_dtr_exdatez.ics", local(2014, 6, 1), local(2014, 9, 1),
         {{u"event_dtr_exdatez"_s, local(2014, 6, 30, 7, 30), local(2014, 6, 30, 12, 1)},
          {u"event_dtr_exdatez"_s, local(2014, 7, 7, 7, 30), local(2014, 7, 7, 12, 1)},
          {u"event_dtr_exdatez"_s, local(2014, 7, 14, 7, 30), local(2014, 7, 14, 12, 1)}}},
        // Two excluded days of a weekly Friday and Saturday rule, in New York's time.
        {"icalendar_issue_112_missing_tzinfo_on_exdate.ics", utc(2013, 10, 10), utc(2013, 10, 20),
         {{u"Market East Live!"_s, utc(2013, 10, 18, 16), utc(2013, 10, 18, 21)},
          {u"Market East Live!"_s, utc(2013, 10, 19, 16), utc(2013, 10, 19, 21)}}},
        // A Windows zone name and an Exchange zone defined only in the file.
        {"khal_tz_windows_format.ics", utc(2019, 11, 19), utc(2019, 11, 21),
         {{u"Event with Windows TZ name"_s, utc(2019, 11, 20, 0), utc(2019, 11, 20, 1, 30)}}},
        {"icalendar_issue_836_do_not_quote_tzid.ics", utc(2024, 10, 28), utc(2024, 10, 29),
         {{u"Anonymous Test Event for TZID"_s, utc(2024, 10, 28, 21), utc(2024, 10, 28, 22)}}},
        {"icalendar_issue_165_missing_event.ics", utc(2015, 7, 3), utc(2015, 7, 4),
         {{u"Sprint 25 Daily Standup"_s, utc(2015, 7, 3, 8), utc(2015, 7, 3, 8, 30)}}},
        // Start and end in two zones.
        {"khal_cal_dt_two_tz.ics", utc(2014, 4, 9), utc(2014, 4, 10),
         {{u"An Event"_s, utc(2014, 4, 9, 7, 30), utc(2014, 4, 9, 14, 30)}}},
        // A bare all-day event without a VCALENDAR around it.
        {"khal_event_d.ics", local(2014, 4, 9), local(2014, 4, 10),
         {{u"An Event"_s, local(2014, 4, 9), local(2014, 4, 10)}}},
        {"icalendar_alarm_google_future.ics", utc(2024, 10, 4), utc(2024, 10, 5),
         {{u"event with alarms"_s, utc(2024, 10, 4, 18, 15), utc(2024, 10, 4, 19)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        calendar.copySample(u"samples"_s, QString::fromUtf8(c.sample));
        EXPECT_EQ(shown(store().events(c.from, c.to)), c.expected);
        QFile::remove(calendar.path() + u"/samples/"_s + QString::fromUtf8(c.sample));
    }
}

TEST_F(CalendarStoreTest, AFaultyEventDoesNotHideTheRestOfItsFile) {
    calendar.copySample(u"samples"_s, u"icalendar_parsing_error.ics"_s);

    const QList<CalendarEvent> events = store().events(local(2008, 3, 10), local(2008, 3, 13));

    QList<QDate> days;
    for (const CalendarEvent& event : events) {
        EXPECT_TRUE(event.allDay);
        days.append(event.start.date());
    }
    // Both series skip 11 March; the second one's empty EXDATE is ignored.
    EXPECT_EQ(days, (QList<QDate>{QDate(2008, 3, 10), QDate(2008, 3, 12), QDate(2008, 3, 10), QDate(2008, 3, 12)}));
}

TEST_F(CalendarStoreTest, TextsOfRealSamplesAreUnescapedAndNamesComeFromTheFolder) {
    calendar.copySample(u"itc"_s, u"icalendar_x_location.ics"_s);
    calendar.copySample(u"office"_s, u"icalendar_issue_101_icalendar_chokes_on_umlauts_in_organizer.ics"_s);
    calendar.copySample(u"office"_s, u"icalendar_issue_53_description_parsed_properly.ics"_s);
    calendar.write(u"office"_s, u"displayname"_s, "Büro\n");

    const QList<CalendarCollection> collections = store().collections();
    ASSERT_EQ(collections.size(), 2);
    EXPECT_EQ(collections[0].title, u"ITC"_s);
    EXPECT_EQ(collections[1].title, u"Büro"_s);

    const QList<CalendarEvent> daily = store().events(local(2016, 10, 31), local(2016, 11, 1));
    ASSERT_EQ(daily.size(), 1);
    EXPECT_EQ(daily[0].location, u"Roadstar 16\n12764 Happyville\nDenmark"_s);
    EXPECT_EQ(daily[0].calendarTitle, u"ITC"_s);

    const QList<CalendarEvent> office = store().events(utc(2012, 7, 12), utc(2013, 4, 17));
    ASSERT_EQ(office.size(), 2);
    EXPECT_EQ(office[0].location, u"im büro"_s);
    EXPECT_EQ(office[0].title, u"wichtiger termin 1"_s);
    EXPECT_TRUE(office[1].location.startsWith(u"Fathom Creative, Inc. (1333 14th Street Northwest, Washington"_s));
}

TEST_F(CalendarStoreTest, NewEventsAreFilesKhalReads) {
    calendar.addCollection(u"privat"_s, u"Privat"_s);

    const std::optional<CalendarEvent> timed = store().addEvent(u"Zahnarzt, Kontrolle"_s, u"Berlin"_s,
                                                                local(2026, 12, 26, 15), local(2026, 12, 26, 16),
                                                                false, TestCalendar::christmasMorning());
    const std::optional<CalendarEvent> allDay = store().addEvent(u"Weihnachtsfeier"_s, QString(), local(2026, 12, 24),
                                                                 local(2026, 12, 24), true,
                                                                 TestCalendar::christmasMorning());

    ASSERT_TRUE(timed && allDay);
    EXPECT_EQ(timed->id.collection, u"privat"_s);
    const QByteArray timedFile = calendar.read(u"privat"_s, timed->id.uid + u".ics"_s);
    for (const char* line : {"BEGIN:VCALENDAR\r\n", "VERSION:2.0\r\n", "BEGIN:VEVENT\r\n", "DTSTAMP:20261225T090000Z\r\n",
                             "SUMMARY:Zahnarzt\\, Kontrolle\r\n", "LOCATION:Berlin\r\n", "DTSTART:20261226T140000Z\r\n",
                             "DTEND:20261226T150000Z\r\n"})
        EXPECT_TRUE(timedFile.contains(line)) << line << "\n" << timedFile.toStdString();
    EXPECT_TRUE(timedFile.contains("UID:" + timed->id.uid.toUtf8() + "\r\n"));
    const QByteArray allDayFile = calendar.read(u"privat"_s, allDay->id.uid + u".ics"_s);
    EXPECT_TRUE(allDayFile.contains("DTSTART;VALUE=DATE:20261224\r\n")) << allDayFile.toStdString();
    EXPECT_TRUE(allDayFile.contains("DTEND;VALUE=DATE:20261225\r\n")) << allDayFile.toStdString();
    EXPECT_EQ(QFile::permissions(calendar.path() + u"/privat/"_s + timed->id.uid + u".ics"_s),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // Files are named by random UIDs, so the folder's order is the test's to fix.
    QList<CalendarEvent> read = store().events(local(2026, 12, 24), local(2026, 12, 27));
    std::sort(read.begin(), read.end(), [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    EXPECT_EQ(shown(read), (QList<Shown>{{u"Weihnachtsfeier"_s, local(2026, 12, 24), local(2026, 12, 25)},
                                         {u"Zahnarzt, Kontrolle"_s, local(2026, 12, 26, 15), local(2026, 12, 26, 16)}}));
    EXPECT_EQ(read[1].location, u"Berlin"_s);
    EXPECT_EQ(read[1].calendarTitle, u"Privat"_s);
}

TEST_F(CalendarStoreTest, MovingAnEventRewritesOnlyItsDates) {
    calendar.addCollection(u"privat"_s);
    const std::optional<CalendarEvent> event = store().addEvent(u"Feier"_s, QString(), local(2020, 12, 24),
                                                                local(2020, 12, 24), true, TestCalendar::christmasMorning());
    ASSERT_TRUE(event);
    const QByteArray before = calendar.onlyFile(u"privat"_s);

    ASSERT_TRUE(store().moveEvent(event->id, local(2027, 12, 24), local(2027, 12, 24), true));

    QByteArray expected = before;
    expected.replace("DTSTART;VALUE=DATE:20201224", "DTSTART;VALUE=DATE:20271224");
    expected.replace("DTEND;VALUE=DATE:20201225", "DTEND;VALUE=DATE:20271225");
    EXPECT_EQ(calendar.onlyFile(u"privat"_s), expected);
    EXPECT_EQ(store().event(event->id)->start, local(2027, 12, 24));
}

TEST_F(CalendarStoreTest, RemindersAreToDosWithDueDateAndAlarm) {
    calendar.addCollection(u"einkauf"_s, u"Einkauf"_s);

    const std::optional<Reminder> dated = store().addReminder(u"Milch"_s, u"einkauf"_s, local(2026, 12, 26, 18),
                                                              TestCalendar::christmasMorning());
    const std::optional<Reminder> undated =
        store().addReminder(u"Brot"_s, std::nullopt, std::nullopt, TestCalendar::christmasMorning());

    ASSERT_TRUE(dated && undated);
    EXPECT_EQ(undated->id.collection, u"einkauf"_s);
    const QByteArray file = calendar.read(u"einkauf"_s, dated->id.uid + u".ics"_s);
    for (const char* line : {"BEGIN:VTODO\r\n", "SUMMARY:Milch\r\n", "STATUS:NEEDS-ACTION\r\n", "DUE:20261226T170000Z\r\n",
                             "BEGIN:VALARM\r\n", "ACTION:DISPLAY\r\n", "TRIGGER;VALUE=DATE-TIME:20261226T170000Z\r\n"})
        EXPECT_TRUE(file.contains(line)) << line << "\n" << file.toStdString();
    EXPECT_FALSE(calendar.read(u"einkauf"_s, undated->id.uid + u".ics"_s).contains("DUE"));

    const QList<Reminder> open = store().openReminders(std::nullopt);
    ASSERT_EQ(open.size(), 2);
    QList<std::optional<QDateTime>> dues{open[0].due, open[1].due};
    EXPECT_TRUE(dues.contains(std::optional(local(2026, 12, 26, 18))));
    EXPECT_TRUE(dues.contains(std::nullopt));
}

TEST_F(CalendarStoreTest, CompletingAToDoKeepsEveryOtherLineAsWritten) {
    calendar.write(u"einkauf"_s, u"milch-1.ics"_s, todomanTodo);
    calendar.write(u"einkauf"_s, u"kaputt.ics"_s, "UID:kaputt\r\nkein Kalender\r\n");

    ASSERT_TRUE(store().complete({u"einkauf"_s, u"milch-1"_s}, TestCalendar::christmasMorning()));

    QByteArray expected = todomanTodo;
    expected.replace("STATUS:NEEDS-ACTION\r\n", "STATUS:COMPLETED\r\nCOMPLETED:20261225T090000Z\r\nPERCENT-COMPLETE:100\r\n");
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"milch-1.ics"_s), expected);
    EXPECT_TRUE(store().openReminders(std::nullopt).isEmpty());
    EXPECT_FALSE(store().complete({u"einkauf"_s, u"kaputt"_s}, TestCalendar::christmasMorning()));
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"kaputt.ics"_s), QByteArray("UID:kaputt\r\nkein Kalender\r\n"));
}

TEST_F(CalendarStoreTest, DueDatesKeepWhetherTheyHaveATime) {
    calendar.write(u"listen"_s, u"a.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Steuer\r\nDUE;VALUE=DATE:20261228\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Alt\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:c\r\nDUE;TZID=Europe/Berlin:20261228T083000\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");

    const QList<Reminder> open = store().openReminders(u"listen"_s);

    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].title, std::optional(u"Steuer"_s));
    EXPECT_EQ(open[0].due, std::optional(local(2026, 12, 28)));
    EXPECT_FALSE(open[0].dueHasTime);
    EXPECT_EQ(open[1].title, std::nullopt);
    EXPECT_EQ(open[1].due, std::optional(local(2026, 12, 28, 8, 30)));
    EXPECT_TRUE(open[1].dueHasTime);
}

TEST_F(CalendarStoreTest, DefaultsFollowTheSettingsElseWhatTheCollectionsHold) {
    calendar.addCollection(u"a-leer"_s);
    calendar.write(u"b-aufgaben"_s, u"t.ics"_s, "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    calendar.write(u"c-termine"_s, u"e.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nDTSTART:20261224T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    EXPECT_EQ(store().defaultCalendar()->id, u"c-termine"_s);
    EXPECT_EQ(store().defaultReminderList()->id, u"b-aufgaben"_s);
    EXPECT_EQ(store().reminderLists().size(), 2);
    UserDefaults::write(*UserDefaults::open(), CalendarStore::eventCalendarKey, u"a-leer"_s);
    EXPECT_EQ(store().defaultCalendar()->id, u"a-leer"_s);
}

TEST_F(CalendarStoreTest, AccessNeedsTheFolder) {
    EXPECT_TRUE(store().accessible());
    EXPECT_FALSE(CalendarStore(calendar.path() + u"/fehlt"_s, berlin).accessible());
}
