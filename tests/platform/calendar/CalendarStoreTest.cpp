#include "platform/calendar/CalendarStore.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"

#include "support/QtPrinters.h"
#include "support/TestCalendar.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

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

    ASSERT_TRUE(store().moveEvent(event->id, local(2027, 12, 24), local(2027, 12, 24), true, local(2026, 12, 27, 8)));

    // The move records itself: a new stamp, the time of the change and one sequence more.
    QByteArray expected = before;
    expected.replace("DTSTAMP:20261225T090000Z", "DTSTAMP:20261227T070000Z");
    expected.replace("DTSTART;VALUE=DATE:20201224", "DTSTART;VALUE=DATE:20271224");
    expected.replace("DTEND;VALUE=DATE:20201225\r\n", "DTEND;VALUE=DATE:20271225\r\nLAST-MODIFIED:20261227T070000Z\r\nSEQUENCE:1\r\n");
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

    const QList<Reminder> open = store().openReminders(std::nullopt).items;
    ASSERT_EQ(open.size(), 2);
    QList<std::optional<QDateTime>> dues{open[0].due, open[1].due};
    EXPECT_TRUE(dues.contains(std::optional(local(2026, 12, 26, 18))));
    EXPECT_TRUE(dues.contains(std::nullopt));
}

// "Zahnarzt morgen um 10, erinnere mich um 9": due at 10, the alarm at 9.
TEST_F(CalendarStoreTest, AReminderCanGoOffBeforeItIsDue) {
    calendar.addCollection(u"einkauf"_s, u"Einkauf"_s);

    const std::optional<Reminder> saved = store().addReminder(u"Zahnarzt"_s, u"einkauf"_s, local(2026, 12, 26, 10),
                                                              TestCalendar::christmasMorning(), local(2026, 12, 26, 9));

    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->due, local(2026, 12, 26, 10));
    EXPECT_EQ(saved->alarm, local(2026, 12, 26, 9));
    const QByteArray file = calendar.read(u"einkauf"_s, saved->id.uid + u".ics"_s);
    for (const char* line : {"DUE:20261226T090000Z\r\n", "TRIGGER;VALUE=DATE-TIME:20261226T080000Z\r\n"})
        EXPECT_TRUE(file.contains(line)) << line << "\n" << file.toStdString();
    EXPECT_EQ(file.count("BEGIN:VALARM"), 1);
}

TEST_F(CalendarStoreTest, CompletingAToDoKeepsEveryOtherLineAsWritten) {
    calendar.write(u"einkauf"_s, u"milch-1.ics"_s, todomanTodo);
    calendar.write(u"einkauf"_s, u"kaputt.ics"_s, "UID:kaputt\r\nkein Kalender\r\n");

    ASSERT_TRUE(store().complete({u"einkauf"_s, u"milch-1"_s}, TestCalendar::christmasMorning()));

    QByteArray expected = todomanTodo;
    expected.replace("DTSTAMP:20261201T080000Z", "DTSTAMP:20261225T090000Z");
    expected.replace("STATUS:NEEDS-ACTION\r\n", "STATUS:COMPLETED\r\nCOMPLETED:20261225T090000Z\r\nPERCENT-COMPLETE:100\r\n"
                                                "LAST-MODIFIED:20261225T090000Z\r\n");
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"milch-1.ics"_s), expected);
    EXPECT_TRUE(store().openReminders(std::nullopt).items.isEmpty());
    EXPECT_FALSE(store().complete({u"einkauf"_s, u"kaputt"_s}, TestCalendar::christmasMorning()));
    EXPECT_EQ(calendar.read(u"einkauf"_s, u"kaputt.ics"_s), QByteArray("UID:kaputt\r\nkein Kalender\r\n"));
}

TEST_F(CalendarStoreTest, DueDatesKeepWhetherTheyHaveATime) {
    calendar.write(u"listen"_s, u"a.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Steuer\r\nDUE;VALUE=DATE:20261228\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Alt\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:c\r\nDUE;TZID=Europe/Berlin:20261228T083000\r\nEND:VTODO\r\n"
                   // Without a DUE, a to-do is due when its DURATION from DTSTART is over.
                   "BEGIN:VTODO\r\nUID:d\r\nDTSTART;TZID=Europe/Berlin:20261228T090000\r\nDURATION:PT2H30M\r\n"
                   "END:VTODO\r\nBEGIN:VTODO\r\nUID:e\r\nDTSTART;VALUE=DATE:20261228\r\nDURATION:P2D\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:f\r\nDTSTART:20261228T090000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");

    const QList<Reminder> open = store().openReminders(u"listen"_s).items;

    ASSERT_EQ(open.size(), 5);
    EXPECT_EQ(open[0].title, std::optional(u"Steuer"_s));
    EXPECT_EQ(open[0].due, std::optional(local(2026, 12, 28)));
    EXPECT_FALSE(open[0].dueHasTime);
    EXPECT_EQ(open[1].title, std::nullopt);
    EXPECT_EQ(open[1].due, std::optional(local(2026, 12, 28, 8, 30)));
    EXPECT_TRUE(open[1].dueHasTime);
    EXPECT_EQ(open[2].due, std::optional(local(2026, 12, 28, 11, 30)));
    EXPECT_TRUE(open[2].dueHasTime);
    EXPECT_EQ(open[3].due, std::optional(local(2026, 12, 30)));
    EXPECT_FALSE(open[3].dueHasTime);
    EXPECT_EQ(open[4].due, std::nullopt);
}

TEST_F(CalendarStoreTest, CompletedToDosAreReadApartFromOpenAndCancelledOnes) {
    calendar.write(u"listen"_s, u"a.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Steuer\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Alt\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:c\r\nSUMMARY:Auch alt\r\nCOMPLETED:20261220T080000Z\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:d\r\nSUMMARY:Abgesagt\r\nSTATUS:CANCELLED\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    calendar.write(u"andere"_s, u"x.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:x\r\nSUMMARY:Anderswo\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
                   "END:VCALENDAR\r\n");

    QStringList inList;
    for (const Reminder& reminder : store().completedReminders(u"listen"_s).items)
        inList.append(reminder.id.uid + u' ' + reminder.title.value_or(QString()) + u' ' + reminder.listTitle);
    EXPECT_EQ(inList, (QStringList{u"b Alt listen"_s, u"c Auch alt listen"_s}));
    EXPECT_EQ(store().completedReminders(std::nullopt).items.size(), 3);
    EXPECT_EQ(store().openReminders(u"listen"_s).items.size(), 1);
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

namespace {

QByteArray eventFile(const QByteArray& uid, const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

QStringList titles(const QList<CalendarEvent>& events) {
    QStringList found;
    for (const CalendarEvent& event : events)
        found.append(event.title);
    return found;
}

// The warnings Qt reports while it lives, with the calendar's log turned on unless it
// should stay as a user's run has it.
class Warnings {
public:
    enum class CalendarLog { on, asByDefault };

    explicit Warnings(CalendarLog calendarLog = CalendarLog::on) {
        s_lines.clear();
        if (calendarLog == CalendarLog::on)
            QLoggingCategory::setFilterRules(u"velmora.calendar=true"_s);
        s_previous = qInstallMessageHandler(record);
    }
    ~Warnings() {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

}

// 26 December 2026 is the day after the test's morning.
TEST_F(CalendarStoreTest, RulesStartedLongAgoOrWithManyDatesStillReachTheAskedDay) {
    QByteArray rdates;
    QByteArray exdates;
    for (int i = 0; i < 300000; ++i) {
        const QByteArray stamp = QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc())
                                     .addSecs(qint64(i) * 600)
                                     .toString(u"yyyyMMdd'T'HHmmss'Z'"_s)
                                     .toLatin1();
        rdates += "RDATE:" + stamp + "\r\n";
        exdates += "EXDATE:" + stamp + "\r\n";
    }
    const struct {
        QByteArray uid;
        QByteArray lines;
    } files[] = {
        {"daily-1900", "DTSTART;VALUE=DATE:19000101\r\nRRULE:FREQ=DAILY\r\n"},
        {"hourly-2021", "DTSTART:20210101T090000Z\r\nDTEND:20210101T091000Z\r\nRRULE:FREQ=HOURLY\r\n"},
        {"weekly-1950", "DTSTART;TZID=Europe/Berlin:19500107T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=SA,SU;INTERVAL=2\r\n"},
        {"monthly-1990", "DTSTART;VALUE=DATE:19900126\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-6\r\n"},
        {"counted", "DTSTART;VALUE=DATE:20261201\r\nRRULE:FREQ=DAILY;COUNT=26\r\n"},
        {"counted-out", "DTSTART;VALUE=DATE:20261201\r\nRRULE:FREQ=DAILY;COUNT=25\r\n"},
        {"rdates", "DTSTART:19991231T120000Z\r\n" + rdates + "RDATE:20261226T120000Z\r\n"},
        {"exdates", "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=DAILY\r\n" + exdates},
        {"exdated", "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=DAILY\r\nEXDATE;VALUE=DATE:20261226\r\n"},
    };
    for (const auto& file : files)
        calendar.write(u"privat"_s, QString::fromLatin1(file.uid + ".ics"), eventFile(file.uid, file.lines));

    QStringList found = titles(store().events(local(2026, 12, 26), local(2026, 12, 27)));
    EXPECT_EQ(found.count(u"hourly-2021"_s), 24);
    found.removeDuplicates();
    found.sort();

    EXPECT_EQ(found, (QStringList{u"counted"_s, u"daily-1900"_s, u"exdates"_s, u"hourly-2021"_s, u"monthly-1990"_s,
                                  u"rdates"_s, u"weekly-1950"_s}));
}

TEST_F(CalendarStoreTest, RulesThatNeverMatchEndAtTheirBound) {
    const QByteArray zone = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Fast\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:19700101T000000\r\nRRULE:FREQ=SECONDLY\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
                            "END:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:zoned\r\nSUMMARY:zoned\r\n"
                            "DTSTART;TZID=Fast:20261226T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    calendar.write(u"privat"_s, u"zone.ics"_s, zone);
    for (const char* frequency : {"SECONDLY", "MINUTELY", "HOURLY", "DAILY"})
        calendar.write(u"privat"_s, QString::fromLatin1(frequency) + u".ics"_s,
                       eventFile(frequency, "DTSTART:20261101T100000Z\r\nRRULE:FREQ=" + QByteArray(frequency) +
                                                ";BYMONTH=2;BYMONTHDAY=30\r\n"));
    calendar.write(u"privat"_s, u"minutes.ics"_s,
                   eventFile("minutes", "DTSTART:20261101T100000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=20;BYHOUR=9\r\n"));
    calendar.write(u"privat"_s, u"seconds.ics"_s,
                   eventFile("seconds", "DTSTART:20261101T100000Z\r\nRRULE:FREQ=SECONDLY;INTERVAL=2;BYSECOND=1\r\n"));

    Warnings warnings;
    const CalendarStore::Agenda november = store().agenda(utc(2026, 11, 1), utc(2026, 11, 2));
    const CalendarStore::Agenda december = store().agenda(utc(2026, 12, 26), utc(2026, 12, 27));

    // Only the first occurrences: DTSTART always counts.
    QStringList found = titles(november.events);
    found.sort();
    EXPECT_EQ(found, (QStringList{u"DAILY"_s, u"HOURLY"_s, u"MINUTELY"_s, u"SECONDLY"_s, u"minutes"_s, u"seconds"_s}));
    QList<QDateTime> minutes;
    for (const CalendarEvent& event : december.events)
        minutes.append(event.start);
    EXPECT_EQ(minutes, (QList<QDateTime>{utc(2026, 12, 26, 9), utc(2026, 12, 26, 9, 20), utc(2026, 12, 26, 9, 40)}));
    EXPECT_EQ(november.skippedFiles, 1);
    EXPECT_EQ(warnings.lines().filter(u"zone.ics"_s).size(), 1) << warnings.lines().join(u'\n').toStdString();
}

TEST_F(CalendarStoreTest, HostileFilesAreSkippedAndTheRestIsRead) {
    calendar.write(u"privat"_s, u"good.ics"_s, eventFile("good", "DTSTART:20261226T100000Z\r\n"));
    const QByteArray description(7 * 1024 * 1024, 'x');
    calendar.write(u"privat"_s, u"long.ics"_s,
                   eventFile("long", "DTSTART:20261226T110000Z\r\nDESCRIPTION:" + description + "\r\n"));
    QByteArray nested = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 300000; ++i)
        nested += "BEGIN:VEVENT\r\n";
    calendar.write(u"privat"_s, u"nested.ics"_s, nested);
    calendar.write(u"privat"_s, u"broken.ics"_s, "kein Kalender\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(calendar.path() + u"/fifo"_s).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(calendar.path() + u"/fifo"_s, calendar.path() + u"/privat/x.ics"_s));

    Warnings warnings;
    for (int question = 0; question < 3; ++question) {
        const CalendarStore::Agenda agenda = store().agenda(local(2026, 12, 26), local(2026, 12, 27));
        EXPECT_EQ(titles(agenda.events), (QStringList{u"good"_s, u"long"_s}));
        EXPECT_EQ(agenda.skippedFiles, 3);
    }

    // Each skipped file once per run, however often it is asked.
    for (const char* name : {"broken.ics", "nested.ics", "x.ics"})
        EXPECT_EQ(warnings.lines().filter(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(warnings.lines().size(), 3) << warnings.lines().join(u'\n').toStdString();
}

TEST_F(CalendarStoreTest, AChangedFileIsReadAgain) {
    calendar.write(u"privat"_s, u"e.ics"_s, eventFile("vorher", "DTSTART:20261226T100000Z\r\n"));
    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))), QStringList{u"vorher"_s});

    calendar.write(u"privat"_s, u"e.ics"_s, eventFile("nachher", "DTSTART:20261226T100000Z\r\n"));

    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))), QStringList{u"nachher"_s});
}

TEST_F(CalendarStoreTest, MovingAnEventWithADurationChangesTheDuration) {
    const QByteArray before = eventFile("dauer", "DTSTART:20201226T100000Z\r\nDURATION:PT1H30M\r\n");
    calendar.write(u"privat"_s, u"dauer.ics"_s, before);

    ASSERT_TRUE(store().moveEvent({u"privat"_s, u"dauer"_s}, utc(2027, 12, 26, 10), utc(2027, 12, 26, 12), false,
                                  TestCalendar::christmasMorning()));

    QByteArray expected = before;
    expected.replace("DTSTART:20201226T100000Z\r\nDURATION:PT1H30M\r\n",
                     "DTSTART:20271226T100000Z\r\nDURATION:PT2H\r\nDTSTAMP:20261225T090000Z\r\n"
                     "LAST-MODIFIED:20261225T090000Z\r\nSEQUENCE:1\r\n");
    EXPECT_EQ(calendar.read(u"privat"_s, u"dauer.ics"_s), expected);
    EXPECT_EQ(store().event({u"privat"_s, u"dauer"_s})->end, utc(2027, 12, 26, 12));
}

TEST_F(CalendarStoreTest, LinksAreReadOnlyWithinTheFolderAndNeverWritten) {
    const QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(u"secret.ics"_s);
    const QByteArray secretTodo = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:geheim\r\nSUMMARY:Geheim\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    QFile out(secret);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(secretTodo) == secretTodo.size());
    out.close();
    calendar.write(u"listen"_s, u"a.ics"_s, todomanTodo);
    ASSERT_TRUE(QFile::link(secret, calendar.path() + u"/listen/link.ics"_s));
    calendar.write(u"archiv"_s, u"b.ics"_s, eventFile("archiviert", "DTSTART:20261226T100000Z\r\n"));
    ASSERT_TRUE(QFile::link(calendar.path() + u"/archiv/b.ics"_s, calendar.path() + u"/listen/inside.ics"_s));
    ASSERT_TRUE(QFile::link(elsewhere.path(), calendar.path() + u"/fremd"_s));
    ASSERT_TRUE(QFile::link(calendar.path() + u"/archiv"_s, calendar.path() + u"/spiegel"_s));

    QStringList ids;
    for (const CalendarCollection& collection : store().collections())
        ids.append(collection.id);
    EXPECT_EQ(ids, (QStringList{u"archiv"_s, u"listen"_s, u"spiegel"_s}));
    QStringList open;
    for (const Reminder& reminder : store().openReminders(std::nullopt).items)
        open.append(reminder.id.uid);
    EXPECT_EQ(open, QStringList{u"milch-1"_s});
    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))),
              (QStringList{u"archiviert"_s, u"archiviert"_s, u"archiviert"_s}));

    const QByteArray inside = calendar.read(u"archiv"_s, u"b.ics"_s);
    EXPECT_FALSE(store().moveEvent({u"listen"_s, u"archiviert"_s}, utc(2027, 1, 1), utc(2027, 1, 1, 1), false,
                                   TestCalendar::christmasMorning()));
    EXPECT_FALSE(store().moveEvent({u"spiegel"_s, u"archiviert"_s}, utc(2027, 1, 1), utc(2027, 1, 1, 1), false,
                                   TestCalendar::christmasMorning()));
    EXPECT_EQ(calendar.read(u"archiv"_s, u"b.ics"_s), inside);
    EXPECT_FALSE(store().complete({u"listen"_s, u"geheim"_s}, TestCalendar::christmasMorning()));
    QFile in(secret);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), secretTodo);

    // A new item never lands in a linked folder, even the one the settings name.
    UserDefaults::write(*UserDefaults::open(), CalendarStore::eventCalendarKey, u"spiegel"_s);
    const std::optional<CalendarEvent> added =
        store().addEvent(u"Neu"_s, QString(), utc(2027, 1, 1), utc(2027, 1, 1, 1), false, TestCalendar::christmasMorning());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->id.collection, u"archiv"_s);
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files) == QStringList{u"secret.ics"_s});
}

TEST_F(CalendarStoreTest, ARewrittenFileKeepsItsModeAndNewFilesArePrivate) {
    calendar.write(u"einkauf"_s, u"milch-1.ics"_s, todomanTodo);
    const QString path = calendar.path() + u"/einkauf/milch-1.ics"_s;
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                      QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, shared));

    ASSERT_TRUE(store().complete({u"einkauf"_s, u"milch-1"_s}, TestCalendar::christmasMorning()));
    const std::optional<Reminder> added =
        store().addReminder(u"Brot"_s, std::nullopt, std::nullopt, TestCalendar::christmasMorning());

    EXPECT_EQ(QFile::permissions(path), shared);
    ASSERT_TRUE(added);
    EXPECT_EQ(QFile::permissions(calendar.path() + u"/einkauf/"_s + added->id.uid + u".ics"_s),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(CalendarStoreTest, LeftoversOfAKilledWriteGoAndNothingElse) {
    calendar.write(u"privat"_s, u"meeting.ics"_s, eventFile("meeting", "DTSTART:20261226T100000Z\r\n"));
    const QString mark = QString::fromLatin1(AtomicFile::temporaryMark);
    // A user's copies however old, and a write still in progress.
    const QStringList kept{u"meeting.ics"_s,        u"meeting.ics.backup"_s, u"meeting.ics.Kopie1"_s,
                           u"meeting.ics.202412"_s, u"meeting.ics.OLD123"_s, u"meeting.ics.a1b2c3"_s,
                           u"other.ics.backup"_s,   u"meeting.ics"_s + mark + u"Zz9Zz9"_s};
    const QStringList swept{u"meeting.ics"_s + mark + u"Ab12Cd"_s, u"gone.ics"_s + mark + u"x1Y2z3"_s};
    for (const QString& name : kept.mid(1) + swept)
        calendar.write(u"privat"_s, name, "x");
    for (const QString& name : kept.mid(0, kept.size() - 1) + swept) {
        QFile file(calendar.path() + u"/privat/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))), QStringList{u"meeting"_s});

    QStringList left = QDir(calendar.path() + u"/privat"_s).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(CalendarStoreTest, NewItemsGoUnaskedOnlyWhereEveryFileReads) {
    const QByteArray todo = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const QByteArray event = eventFile("e", "DTSTART:20261226T100000Z\r\n");
    const QByteArray broken = "kein Kalender\r\n";
    struct File {
        QString collection;
        QString name;
        QByteArray bytes;
    };
    struct Case {
        const char* name;
        QList<File> files;
        QString setting;
        std::optional<QString> list;
        std::optional<QString> calendar;
    };
    const Case cases[] = {
        {"an unreadable file beside an empty folder",
         {{u"a-nasa"_s, u"x.ics"_s, broken}, {u"b-leer"_s, u"displayname"_s, "Leer"}},
         {}, u"b-leer"_s, u"b-leer"_s},
        {"only an unreadable file", {{u"a-nasa"_s, u"x.ics"_s, broken}}, {}, std::nullopt, std::nullopt},
        {"a list with an unreadable file and one without",
         {{u"a-liste"_s, u"t.ics"_s, todo}, {u"a-liste"_s, u"x.ics"_s, broken}, {u"b-liste"_s, u"t.ics"_s, todo}},
         {}, u"b-liste"_s, std::nullopt},
        {"a calendar with an unreadable file and one without",
         {{u"a-termine"_s, u"e.ics"_s, event}, {u"a-termine"_s, u"x.ics"_s, broken}, {u"b-termine"_s, u"e.ics"_s, event}},
         {}, u"b-termine"_s, u"b-termine"_s},
        {"the settings name the folder", {{u"a-nasa"_s, u"x.ics"_s, broken}}, u"a-nasa"_s, u"a-nasa"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestCalendar folder{TestCalendar::christmasMorning()};
        for (const File& file : c.files)
            folder.write(file.collection, file.name, file.bytes);
        UserDefaults::write(*UserDefaults::open(), CalendarStore::reminderListKey, c.setting);
        const CalendarStore store(folder.path(), berlin);

        const std::optional<CalendarCollection> list = store.defaultReminderList();
        const std::optional<CalendarCollection> eventCalendar = store.defaultCalendar();
        const std::optional<Reminder> added =
            store.addReminder(u"Steuer"_s, std::nullopt, std::nullopt, TestCalendar::christmasMorning());

        EXPECT_EQ(list ? std::optional(list->id) : std::nullopt, c.list);
        EXPECT_EQ(eventCalendar ? std::optional(eventCalendar->id) : std::nullopt, c.calendar);
        EXPECT_EQ(added ? std::optional(added->id.collection) : std::nullopt, c.list);
        if (!c.list)
            EXPECT_EQ(folder.files(u"a-nasa"_s), QStringList{u"x.ics"_s});
    }
}

TEST_F(CalendarStoreTest, FilesRenamedWhileTheFolderIsReadAreGoneNotSkipped) {
    constexpr int count = 200;
    const QString folder = calendar.path() + u"/privat/"_s;
    const auto name = [&](int i, bool renamed) {
        return QFile::encodeName(folder + u"e%1%2.ics"_s.arg(i).arg(renamed ? u"-neu"_s : QString()));
    };
    for (int i = 0; i < count; ++i)
        calendar.write(u"privat"_s, u"e%1.ics"_s.arg(i), eventFile("e" + QByteArray::number(i), "DTSTART:20261226T100000Z\r\n"));
    std::atomic<bool> stop = false;
    std::thread renamer([&] {
        for (int round = 0; !stop; ++round)
            for (int i = 0; i < count; ++i)
                std::rename(name(i, round % 2 == 1).constData(), name(i, round % 2 == 0).constData());
    });

    Warnings warnings;
    qsizetype skipped = 0;
    for (int question = 0; question < 30; ++question)
        skipped += store().agenda(local(2026, 12, 26), local(2026, 12, 27)).skippedFiles;
    stop = true;
    renamer.join();

    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(warnings.lines(), QStringList());
}

TEST_F(CalendarStoreTest, SkippedFilesReachTheLogOnlyWhenItIsTurnedOn) {
    calendar.write(u"privat"_s, u"kaputt.ics"_s, "kein Kalender\r\n");
    calendar.write(u"privat"_s, u"auch-kaputt.ics"_s, "kein Kalender\r\n");
    {
        const Warnings quiet(Warnings::CalendarLog::asByDefault);
        EXPECT_EQ(store().agenda(local(2026, 12, 26), local(2026, 12, 27)).skippedFiles, 2);
        EXPECT_EQ(quiet.lines(), QStringList());
    }
    calendar.write(u"privat"_s, u"noch-eins.ics"_s, "kein Kalender\r\n");
    const Warnings logged;
    EXPECT_EQ(store().agenda(local(2026, 12, 26), local(2026, 12, 27)).skippedFiles, 3);
    EXPECT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines().value(0).contains(u"noch-eins.ics (it does not parse)"_s)) << logged.lines().join(u'\n').toStdString();
}

TEST_F(CalendarStoreTest, RemindersGoToTheDefaultCalendarWhenNoCollectionHoldsToDos) {
    calendar.write(u"termine"_s, u"e.ics"_s, eventFile("e", "DTSTART:20261226T100000Z\r\n"));
    calendar.addCollection(u"termine"_s, u"Termine"_s);

    const std::optional<Reminder> added =
        store().addReminder(u"Steuer"_s, std::nullopt, std::nullopt, TestCalendar::christmasMorning());

    ASSERT_TRUE(added);
    EXPECT_EQ(added->id.collection, u"termine"_s);
    EXPECT_EQ(added->listTitle, u"Termine"_s);
    EXPECT_EQ(store().openReminders(std::nullopt).items.size(), 1);
}

TEST_F(CalendarStoreTest, AnAgendaPassesFilesOfOtherDaysByWithoutLosingThem) {
    calendar.write(u"privat"_s, u"fest.ics"_s, eventFile("fest", "DTSTART:20261226T100000Z\r\nDTEND:20261226T120000Z\r\n"));
    calendar.write(u"privat"_s, u"urlaub.ics"_s,
                   eventFile("urlaub", "DTSTART;VALUE=DATE:20261201\r\nDTEND;VALUE=DATE:20270107\r\n"));
    calendar.write(u"privat"_s, u"zug.ics"_s,
                   eventFile("zug", "DTSTART;TZID=Pacific/Kiritimati:20261227T010000\r\nDTEND;TZID=Pacific/Kiritimati:"
                                    "20261227T030000\r\n"));

    // Asked twice: the second time the files passed by are known without reading them.
    for (int question = 0; question < 2; ++question)
        EXPECT_EQ(titles(store().events(local(2026, 11, 2), local(2026, 11, 3))), QStringList());
    EXPECT_TRUE(store().event({u"privat"_s, u"fest"_s}).has_value());
    EXPECT_EQ(store().collections().size(), 1);

    // Kiritimati is 14 hours ahead: its early 27 December is Berlin's 26th.
    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))),
              (QStringList{u"fest"_s, u"urlaub"_s, u"zug"_s}));

    calendar.write(u"privat"_s, u"fest.ics"_s, eventFile("fest", "DTSTART:20261102T100000Z\r\n"));
    EXPECT_EQ(titles(store().events(local(2026, 11, 2), local(2026, 11, 3))), QStringList{u"fest"_s});
}

namespace {

QByteArray calendarOf(const QByteArray& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

// A zone of a fixed offset, as a file's own VTIMEZONE.
QByteArray fixedZone(const QByteArray& tzid, const QByteArray& offset) {
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + offset +
           "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

QByteArray eventIn(const QByteArray& uid, const QByteArray& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\n" + lines + "END:VEVENT\r\n";
}

// A zone of the file's own that changes its clocks as Berlin's does.
QByteArray ownBerlin(const QByteArray& tzid) {
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid +
           "\r\nBEGIN:DAYLIGHT\r\nDTSTART:19810329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
           "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\nDTSTART:19961027T030000\r\n"
           "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\n";
}

// A series of `lines` with overrides, each one VEVENT of the same UID.
QByteArray seriesWith(const QByteArray& uid, const QByteArray& lines, const QList<QByteArray>& overrides) {
    QByteArray inside = eventIn(uid, lines);
    for (const QByteArray& override : overrides)
        inside += "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + override + "END:VEVENT\r\n";
    return calendarOf(inside);
}

}

// A calendar exported whole into one large file: an agenda reads only the events near its
// days, the next agenda of other days reads those, and whatever needs the whole file has it.
TEST_F(CalendarStoreTest, AnAgendaOfALargeFileReadsItsOwnDaysAndLosesNothing) {
    QByteArray inside;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray start = utc(2026, 1, 1, 9).addDays(i / 4).addSecs(3600 * (i % 4)).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
        inside += eventIn("e" + QByteArray::number(i), "DTSTAMP:20260101T000000Z\r\nDTSTART:" + start +
                                                           "\r\nDESCRIPTION:" + QByteArray(60, 'x') + "\r\n");
    }
    inside += "BEGIN:VTODO\r\nUID:aufgabe\r\nSUMMARY:Aufgabe\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
    const QByteArray file = calendarOf(inside);
    ASSERT_GT(file.size(), 256 * 1024);
    calendar.write(u"export"_s, u"export.ics"_s, file);

    // Day i / 4 after 1 January 2026 holds the events 4 * day ... 4 * day + 3.
    const auto dayOf = [](int event) { return local(2026, 1, 1).addDays(event / 4); };
    for (const int event : {1400, 2000, 1400, 12}) {
        SCOPED_TRACE(event);
        const QDateTime day = dayOf(event);
        const QString first = u"e"_s + QString::number(event / 4 * 4);
        const QStringList found = titles(store().events(day, day.addDays(1)));
        ASSERT_EQ(found.size(), 4);
        EXPECT_EQ(found.first(), first);
    }
    EXPECT_TRUE(store().event({u"export"_s, u"e2999"_s}).has_value());
    EXPECT_EQ(store().openReminders(std::nullopt).items.size(), 1);
    EXPECT_TRUE(store().complete({u"export"_s, u"aufgabe"_s}, utc(2026, 12, 25, 9)));
    EXPECT_EQ(store().openReminders(std::nullopt).items.size(), 0);
    EXPECT_EQ(titles(store().events(dayOf(2999), dayOf(2999).addDays(1))).size(), 4);
}

// The same questions over two copies of one folder: one fully parsed first, one asked cold.
TEST_F(CalendarStoreTest, PassingFilesByGivesTheAgendaOfParsingThemAll) {
    TestCalendar copy{TestCalendar::christmasMorning()};
    const QStringList samples = QDir(QStringLiteral(VELMORA_TEST_FIXTURES) + u"/calendar"_s).entryList({u"*.ics"_s});
    for (const TestCalendar* folder : {&calendar, &copy}) {
        for (const QString& sample : samples)
            folder->copySample(u"samples"_s, sample);
        folder->write(u"privat"_s, u"mehrtags.ics"_s,
                      eventFile("mehrtags", "DTSTART;VALUE=DATE:20140401\r\nDTEND;VALUE=DATE:20140420\r\n"));
        folder->write(u"privat"_s, u"spaet.ics"_s,
                      eventFile("spaet", "DTSTART;TZID=America/Los_Angeles:20140408T230000\r\nDTEND;TZID="
                                         "America/Los_Angeles:20140409T003000\r\n"));
        // Events whose days their DTSTART does not show.
        folder->write(u"privat"_s, u"woche.ics"_s, eventFile("woche", "DTSTART:20140301T090000Z\r\nRRULE:FREQ=WEEKLY\r\n"));
        folder->write(u"privat"_s, u"extra.ics"_s,
                      eventFile("extra", "DTSTART:20140101T090000Z\r\nRDATE:20140409T120000Z\r\n"));
        folder->write(u"privat"_s, u"lang.ics"_s, eventFile("lang", "DTSTART;VALUE=DATE:20140320\r\nDURATION:P4W\r\n"));
        folder->write(u"privat"_s, u"verschoben.ics"_s,
                      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:v\r\nSUMMARY:serie\r\nDTSTART:20140305T100000Z\r\n"
                      "RRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:v\r\nSUMMARY:verschoben\r\n"
                      "RECURRENCE-ID:20140312T100000Z\r\nDTSTART:20140410T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // Shapes of other exporters.
        folder->write(u"privat"_s, u"bom.ics"_s,
                      "\xEF\xBB\xBF" + eventFile("bom", "DTSTART;TZID=America/Los_Angeles:20140409T200000\r\n"));
        folder->write(u"privat"_s, u"zwei.ics"_s,
                      eventFile("erste", "DTSTART:20140409T220000Z\r\n") +
                          eventFile("zweite", "DTSTART;VALUE=DATE:20140707\r\nDTEND;VALUE=DATE:20140710\r\n"));
        folder->write(u"privat"_s, u"cr.ics"_s,
                      eventFile("cr", "DTSTART:20140410T233000Z\r\nDTEND:20140411T003000Z\r\n").replace("\r\n", "\r"));
        folder->write(u"privat"_s, u"periode.ics"_s,
                      eventFile("periode", "DTSTART:20140101T090000Z\r\nRDATE;VALUE=PERIOD:20140408T200000Z/PT30H\r\n"));
        // Zones by other names, or by none that is known; a date with a stray UTC mark.
        folder->write(u"privat"_s, u"alias.ics"_s, eventFile("alias", "DTSTART;TZID=US/Eastern:20140408T230000\r\n"));
        folder->write(u"privat"_s, u"pfad.ics"_s,
                      eventFile("pfad", "DTSTART;TZID=/freeassociation.sourceforge.net/America/New_York:"
                                        "20140409T200000\r\n"));
        folder->write(u"privat"_s, u"unbekannt.ics"_s,
                      eventFile("unbekannt", "DTSTART;TZID=Mitteleuropa:20140409T100000\r\n") +
                          eventFile("bekannt", "DTSTART;VALUE=DATE:20140707\r\n"));
        folder->write(u"privat"_s, u"ohne-start.ics"_s,
                      eventFile("ohne-start", "SUMMARY:kein Beginn\r\n") +
                          eventFile("mit-start", "DTSTART:20140409T100000Z\r\n"));
        folder->write(u"privat"_s, u"weit.ics"_s,
                      calendarOf(fixedZone("Weit", "-9959") + eventIn("weit", "DTSTART;TZID=Weit:20140409T100000\r\n")));
        folder->write(u"privat"_s, u"stray.ics"_s, eventFile("stray", "DTSTART:20140409Z\r\n"));
        // A series whose UNTIL is in UTC, and a time in Berlin's gap.
        folder->write(u"privat"_s, u"bis.ics"_s,
                      eventFile("bis", "DTSTART;TZID=Europe/Berlin:20140405T100000\r\n"
                                       "RRULE:FREQ=DAILY;UNTIL=20140409T080000Z\r\n"));
        folder->write(u"privat"_s, u"luecke.ics"_s, eventFile("luecke", "DTSTART:20140330T023000\r\n"));
        // Cancelled and moved instances, week numbers, dates and lengths on the series' own clock.
        folder->write(u"privat"_s, u"abgesagt.ics"_s,
                      eventFile("abgesagt", "DTSTART:20140409T100000Z\r\nSTATUS:CANCELLED\r\n"));
        folder->write(u"privat"_s, u"ausfall.ics"_s,
                      seriesWith("ausfall", "DTSTART:20140407T100000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\n",
                                 {"RECURRENCE-ID:20140409T100000Z\r\nDTSTART:20140409T100000Z\r\nSTATUS:CANCELLED\r\n"}));
        folder->write(u"privat"_s, u"kuenftig.ics"_s,
                      seriesWith("kuenftig", "DTSTART:20140406T090000Z\r\nRRULE:FREQ=DAILY;COUNT=8\r\n",
                                 {"RECURRENCE-ID;RANGE=THISANDFUTURE:20140408T090000Z\r\nSUMMARY:später\r\n"
                                  "DTSTART:20140409T140000Z\r\n"}));
        folder->write(u"privat"_s, u"kw1.ics"_s,
                      eventFile("kw1", "DTSTART:20100104T120000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n"));
        folder->write(u"privat"_s, u"tokio.ics"_s,
                      eventFile("tokio", "DTSTART;TZID=Asia/Tokyo:20140405T080000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"
                                         "EXDATE;VALUE=DATE:20140409\r\nRDATE;VALUE=DATE:20140420\r\n"));
        folder->write(u"privat"_s, u"nacht.ics"_s,
                      eventFile("nacht", "DTSTART:20140329T220000\r\nDTEND:20140330T040000\r\nRRULE:FREQ=DAILY;COUNT=20\r\n"));
        folder->write(u"privat"_s, u"schwebend.ics"_s,
                      eventFile("schwebend", "DTSTART:20140407T010000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                             "EXDATE:20140409T010000Z\r\n"));
        folder->write(u"privat"_s, u"eigene.ics"_s,
                      calendarOf(ownBerlin("Eigene") + eventIn("eigene", "DTSTART;TZID=Eigene:20140330T023000\r\n")));
        // Week numbers at the turn of the year, a shift from a time the clocks skip, a cancelled
        // series brought back, a floating series' exclusion in a zone.
        folder->write(u"privat"_s, u"kw52.ics"_s,
                      eventFile("kw52", "DTSTART:20131229T100000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=52,-1;BYDAY=SU,MO\r\n"));
        folder->write(u"privat"_s, u"kw1-datum.ics"_s,
                      eventFile("kw1-datum", "DTSTART;VALUE=DATE:20131230\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,TU\r\n"));
        folder->write(u"privat"_s, u"sprung.ics"_s,
                      seriesWith("sprung", "DTSTART;TZID=Europe/Berlin:20140326T023000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n",
                                 {"RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20140328T023000\r\n"
                                  "SUMMARY:sprung\r\nDTSTART;TZID=Europe/Berlin:20140328T033000\r\n"}));
        folder->write(u"privat"_s, u"wieder.ics"_s,
                      seriesWith("wieder", "DTSTART;TZID=Asia/Tokyo:20140326T100000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\n"
                                           "STATUS:CANCELLED\r\n",
                                 {"RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Asia/Tokyo:20140402T100000\r\n"
                                  "SUMMARY:wieder\r\nDTSTART;TZID=Asia/Tokyo:20140402T100000\r\nSTATUS:CONFIRMED\r\n"}));
        folder->write(u"privat"_s, u"schwebend-zone.ics"_s,
                      eventFile("schwebend-zone", "DTSTART:20140407T010000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                                  "EXDATE;TZID=America/New_York:20140409T010000\r\n"));
    }
    const QList<QPair<QDateTime, QDateTime>> windows = {
        {local(2014, 4, 9), local(2014, 4, 10)},   {utc(2014, 4, 10), utc(2014, 4, 11)},
        {local(2014, 7, 7), local(2014, 7, 14)},   {utc(2013, 10, 18), utc(2013, 10, 20)},
        {utc(2019, 11, 20), utc(2019, 11, 21)},    {utc(2024, 10, 4), utc(2024, 10, 5)},
        {utc(2024, 10, 28), utc(2024, 10, 29)},    {utc(2015, 7, 3), utc(2015, 7, 4)},
        {local(2026, 12, 26), local(2026, 12, 27)},   {utc(2014, 12, 28), utc(2015, 1, 1)},
        {local(2014, 3, 30), local(2014, 3, 31)},   {utc(2015, 12, 26), utc(2016, 1, 6)},
        {utc(2019, 12, 27), utc(2020, 1, 1)},
        // Years at once, but not so many that a sample's weekday series (thousands of
        // occurrences) could meet the expansion's time limit on a slow run and differ by chance.
        {utc(2000, 1, 1), utc(2017, 1, 1)},
    };
    qsizetype seen = 0;
    for (const auto& [from, to] : windows) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        const CalendarStore parsedFirst(calendar.path(), berlin);
        parsedFirst.collections();
        const CalendarStore::Agenda expected = parsedFirst.agenda(from, to);
        const CalendarStore::Agenda cold = CalendarStore(copy.path(), berlin).agenda(from, to);
        EXPECT_EQ(shown(cold.events), shown(expected.events));
        EXPECT_EQ(cold.skippedFiles, expected.skippedFiles);
        seen += expected.events.size();
    }
    EXPECT_GT(seen, 20);
}

// Each file alone in a calendar folder of its own, asked for 26 December in Berlin.
TEST_F(CalendarStoreTest, ExportsOfEveryShapeShowEachEventOnItsOwnDays) {
    struct Case {
        const char* what;
        QByteArray file;
        QList<Shown> expected;
    };
    const Case cases[] = {
        {"two calendars, each with its own zone of one name",
         calendarOf(fixedZone("Büro", "+0300") + eventIn("erste", "DTSTART;TZID=Büro:20261226T100000\r\n")) +
             calendarOf(fixedZone("Büro", "+0500") + eventIn("zweite", "DTSTART;TZID=Büro:20261226T100000\r\n")),
         {{u"erste"_s, utc(2026, 12, 26, 7), utc(2026, 12, 26, 7)},
          {u"zweite"_s, utc(2026, 12, 26, 5), utc(2026, 12, 26, 5)}}},
        {"a byte-order mark before a calendar with its own zone",
         "\xEF\xBB\xBF" + calendarOf(fixedZone("Eigene", "+0300") +
                                     eventIn("bom", "DTSTART;TZID=Eigene:20261226T100000\r\n"
                                                    "DTEND;TZID=Eigene:20261226T110000\r\n")),
         {{u"bom"_s, utc(2026, 12, 26, 7), utc(2026, 12, 26, 8)}}},
        {"CR line ends",
         eventFile("cr", "DTSTART:20261226T100000Z\r\nDTEND:20261226T110000Z\r\nDESCRIPTION:lang\r\n und gefaltet\r\n")
             .replace("\r\n", "\r"),
         {{u"cr"_s, utc(2026, 12, 26, 10), utc(2026, 12, 26, 11)}}},
        {"periods as extra dates, with an end or a duration",
         eventFile("perioden", "DTSTART:20261201T100000Z\r\nDTEND:20261201T110000Z\r\n"
                               "RDATE;VALUE=PERIOD:20261226T090000Z/20261226T173000Z,20261226T200000Z/PT30M\r\n"
                               "RDATE;VALUE=PERIOD:20261225T200000Z/20261226T020000Z\r\n"),
         {{u"perioden"_s, utc(2026, 12, 25, 20), utc(2026, 12, 26, 2)},
          {u"perioden"_s, utc(2026, 12, 26, 9), utc(2026, 12, 26, 17, 30)},
          {u"perioden"_s, utc(2026, 12, 26, 20), utc(2026, 12, 26, 20, 30)}}},
        {"an end long before the start",
         eventFile("rueckwaerts", "DTSTART:20261226T100000Z\r\nDTEND:20261201T100000Z\r\n"),
         {{u"rueckwaerts"_s, utc(2026, 12, 26, 10), utc(2026, 12, 26, 10)}}},
        {"a negative duration", eventFile("negativ", "DTSTART:20261226T100000Z\r\nDURATION:-P10D\r\n"),
         {{u"negativ"_s, utc(2026, 12, 26, 10), utc(2026, 12, 26, 10)}}},
        {"an all-day end long before the start",
         eventFile("ganztags", "DTSTART;VALUE=DATE:20261226\r\nDTEND;VALUE=DATE:20261201\r\n"),
         {{u"ganztags"_s, local(2026, 12, 26), local(2026, 12, 27)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = QString::fromLatin1(c.what);
        calendar.write(root + u"/privat"_s, u"export.ics"_s, c.file);
        const CalendarStore::Agenda agenda =
            CalendarStore(calendar.path() + u'/' + root, berlin).agenda(local(2026, 12, 26), local(2026, 12, 27));
        QList<Shown> found = shown(agenda.events);
        std::sort(found.begin(), found.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
        QList<Shown> expected = c.expected;
        std::sort(expected.begin(), expected.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
        EXPECT_EQ(found, expected);
        EXPECT_EQ(agenda.skippedFiles, 0);
    }
}

TEST_F(CalendarStoreTest, AByteOrderMarkLetsTheCalendarNameItself) {
    calendar.write(u"export"_s, u"e.ics"_s,
                   "\xEF\xBB\xBF" + calendarOf("X-WR-CALNAME:Familie\r\n" + eventIn("e", "DTSTART:20261226T100000Z\r\n")));

    const QList<CalendarCollection> collections = store().collections();

    ASSERT_EQ(collections.size(), 1);
    EXPECT_EQ(collections.first().title, u"Familie"_s);
}

TEST_F(CalendarStoreTest, CompletingAToDoKeepsTheFilesByteOrderMarkAndLineEnds) {
    for (const QByteArray lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toPercentEncoding().toStdString());
        const QByteArray before = "\xEF\xBB\xBF" + QByteArray(todomanTodo).replace("\r\n", lineEnd);
        calendar.write(u"einkauf"_s, u"milch-1.ics"_s, before);

        ASSERT_TRUE(store().complete({u"einkauf"_s, u"milch-1"_s}, TestCalendar::christmasMorning()));

        QByteArray expected = before;
        expected.replace("DTSTAMP:20261201T080000Z", "DTSTAMP:20261225T090000Z");
        expected.replace("STATUS:NEEDS-ACTION" + lineEnd, "STATUS:COMPLETED" + lineEnd + "COMPLETED:20261225T090000Z" +
                                                              lineEnd + "PERCENT-COMPLETE:100" + lineEnd +
                                                              "LAST-MODIFIED:20261225T090000Z" + lineEnd);
        EXPECT_EQ(calendar.read(u"einkauf"_s, u"milch-1.ics"_s), expected);
    }
}

// libical reads a BEGIN line with parameters as a BEGIN: freeing that many nested
// components would run out of stack.
TEST_F(CalendarStoreTest, NestingThroughBeginLinesWithParametersIsSkippedAndForgotten) {
    calendar.write(u"privat"_s, u"good.ics"_s, eventFile("good", "DTSTART:20261226T100000Z\r\n"));
    const int depth = 350000;
    calendar.write(u"privat"_s, u"nested.ics"_s,
                   "BEGIN:VCALENDAR\r\n" + QByteArray("BEGIN;A=:X\r\n").repeated(depth) +
                       QByteArray("END;A=:X\r\n").repeated(depth) + "END:VCALENDAR\r\n");

    EXPECT_EQ(store().agenda(local(2026, 12, 26), local(2026, 12, 27)).skippedFiles, 1);
    ASSERT_TRUE(QFile::remove(calendar.path() + u"/privat/nested.ics"_s));
    const CalendarStore::Agenda after = store().agenda(local(2026, 12, 26), local(2026, 12, 27));

    EXPECT_EQ(titles(after.events), QStringList{u"good"_s});
    EXPECT_EQ(after.skippedFiles, 0);
}

TEST_F(CalendarStoreTest, ZonesWhoseListsChangeTheClocksOftenDoNotParse) {
    const auto list = [](int first, int last) {
        QByteArrayList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QByteArray::number(n));
        return numbers.join(',');
    };
    const struct {
        const char* name;
        QByteArray rule;
    } zones[] = {
        {"seconds", "FREQ=YEARLY;BYHOUR=" + list(0, 23) + ";BYMINUTE=" + list(0, 59) + ";BYSECOND=" + list(0, 59)},
        {"yeardays", "FREQ=YEARLY;BYYEARDAY=" + list(1, 200) + ";BYHOUR=" + list(0, 23) + ";BYMINUTE=" + list(0, 59)},
        {"daily", "FREQ=DAILY;BYHOUR=" + list(0, 23) + ";BYMINUTE=" + list(0, 59)},
        {"sundays", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8,9,10,11,12,13,14;BYDAY=SU"},
    };
    for (const auto& zone : zones) {
        const QByteArray tzid = "Zone-" + QByteArray(zone.name);
        calendar.write(u"privat"_s, QString::fromLatin1(zone.name) + u".ics"_s,
                       calendarOf("BEGIN:VTIMEZONE\r\nTZID:" + tzid +
                                  "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
                                  "TZOFFSETTO:+0200\r\nRRULE:" + zone.rule + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
                                  eventIn(zone.name, "DTSTART;TZID=" + tzid + ":20261226T100000\r\n")));
    }

    Warnings warnings;
    const CalendarStore::Agenda agenda = store().agenda(local(2026, 12, 26), local(2026, 12, 27));

    EXPECT_EQ(titles(agenda.events), QStringList{u"sundays"_s});
    EXPECT_EQ(agenda.skippedFiles, 3);
    for (const char* name : {"seconds.ics", "yeardays.ics", "daily.ics"})
        EXPECT_EQ(warnings.lines().filter(QString::fromLatin1(name)).size(), 1) << name;
}

// Tools that sync calendars may rewrite a file in place and set its modification time back.
TEST_F(CalendarStoreTest, AFileRewrittenInPlaceWithItsTimeSetBackIsReadAgain) {
    const QString path = calendar.path() + u"/privat/e.ics"_s;
    calendar.write(u"privat"_s, u"e.ics"_s, eventFile("vorher", "DTSTART:20261226T100000Z\r\n"));
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))), QStringList{u"vorher"_s});
    // Past the file system's clock tick, so that the change time moves.
    QThread::msleep(20);

    calendar.write(u"privat"_s, u"e.ics"_s, eventFile("anders", "DTSTART:20261226T100000Z\r\n"));
    const timespec times[2] = {written.st_atim, written.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    EXPECT_EQ(titles(store().events(local(2026, 12, 26), local(2026, 12, 27))), QStringList{u"anders"_s});
}

namespace {

// One event of an hour at 10:00 on 16 December 2026 in the zone a TZID names.
QByteArray tenOClockIn(const QByteArray& uid, const QByteArray& tzid) {
    return eventIn(uid, "DTSTART;TZID=\"" + tzid + "\":20261216T100000\r\nDTEND;TZID=\"" + tzid + "\":20261216T110000\r\n");
}

}

// Aliases and old names of the zone data, the Windows names Qt maps to them, and the path-style
// names Evolution and older Mozilla programs write, each asked from Berlin for its 16 December.
TEST_F(CalendarStoreTest, EveryNameOfAKnownZoneIsReadInThatZone) {
    const struct {
        QByteArray tzid;
        QDateTime start;
    } zones[] = {
        {"Asia/Calcutta", utc(2026, 12, 16, 4, 30)},
        {"Europe/Kiev", utc(2026, 12, 16, 8)},
        {"US/Eastern", utc(2026, 12, 16, 15)},
        {"Etc/UTC", utc(2026, 12, 16, 10)},
        {"GMT", utc(2026, 12, 16, 10)},
        {"CET", utc(2026, 12, 16, 9)},
        {"India Standard Time", utc(2026, 12, 16, 4, 30)},
        {"FLE Standard Time", utc(2026, 12, 16, 8)},
        {"UTC", utc(2026, 12, 16, 10)},
        {"Greenland Standard Time", utc(2026, 12, 16, 12)},
        {"/freeassociation.sourceforge.net/America/New_York", utc(2026, 12, 16, 15)},
        {"/freeassociation.sourceforge.net/Tzfile/America/Argentina/Buenos_Aires", utc(2026, 12, 16, 13)},
        {"/mozilla.org/20050126_1/Europe/Berlin", utc(2026, 12, 16, 9)},
        {"/citadel.org/20190914_1/Europe/Berlin", utc(2026, 12, 16, 9)},
    };
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tzid.toStdString());
        calendar.write(u"privat"_s, u"e.ics"_s, calendarOf(tenOClockIn("e", zone.tzid)));

        const CalendarStore::Agenda agenda = store().agenda(local(2026, 12, 16), local(2026, 12, 17));

        EXPECT_EQ(shown(agenda.events), (QList<Shown>{{u"e"_s, zone.start, zone.start.addSecs(3600)}}));
        EXPECT_EQ(agenda.skippedFiles, 0);
    }
}

// A guess would show such an event hours off: it is counted as unreadable instead, once per
// file, while the file's other events are shown.
TEST_F(CalendarStoreTest, EventsWhoseTimesCannotBeReadAreCountedNotGuessed) {
    calendar.write(u"privat"_s, u"unbekannt.ics"_s,
                   calendarOf(tenOClockIn("unbekannt", "Mitteleuropa") + tenOClockIn("pfad", "/example.org/Nowhere/Land") +
                              tenOClockIn("gut", "Europe/Berlin")));
    calendar.write(u"privat"_s, u"weit.ics"_s, calendarOf(fixedZone("Weit", "-9959") + tenOClockIn("weit", "Weit")));
    // libical drops a start it cannot read: such an event could lie on any day.
    calendar.write(u"privat"_s, u"start.ics"_s, calendarOf(eventIn("start", "DTSTART:2026-12-16T10:00\r\n")));
    calendar.write(u"privat"_s, u"frueher.ics"_s,
                   calendarOf(eventIn("frueher", "DTSTART;TZID=Mitteleuropa:20261116T100000\r\n")));

    Warnings warnings;
    const CalendarStore::Agenda day = store().agenda(local(2026, 12, 16), local(2026, 12, 17));
    const CalendarStore::Agenda weeks = store().agenda(local(2026, 12, 10), local(2026, 12, 30));

    EXPECT_EQ(titles(day.events), QStringList{u"gut"_s});
    EXPECT_EQ(day.skippedFiles, 3);
    EXPECT_EQ(titles(weeks.events), QStringList{u"gut"_s});
    EXPECT_EQ(weeks.skippedFiles, 3);
    for (const char* name : {"unbekannt.ics", "weit.ics", "start.ics"})
        EXPECT_EQ(warnings.lines().filter(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_TRUE(warnings.lines().filter(u"frueher.ics"_s).isEmpty());
}

namespace {

// One event's lines alone in a file, asked for [from, to) by a user in `userZone`.
struct ZonedCase {
    const char* what;
    const char* userZone;
    QByteArray lines;
    QDateTime from;
    QDateTime to;
    QList<Shown> expected;
};

void expectAgendas(const TestCalendar& calendar, const QList<ZonedCase>& cases) {
    for (const ZonedCase& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.write(u"privat"_s, u"e.ics"_s, eventFile("e", c.lines));

        const CalendarStore::Agenda agenda = CalendarStore(calendar.path(), QTimeZone(c.userZone)).agenda(c.from, c.to);

        QList<Shown> found = shown(agenda.events);
        std::sort(found.begin(), found.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(agenda.skippedFiles, 0);
    }
}

// Events without an end, at these moments.
QList<Shown> at(const QList<QDateTime>& starts) {
    QList<Shown> events;
    for (const QDateTime& start : starts)
        events.append({u"e"_s, start, start});
    return events;
}

}

// Each event asked for its day in the zone the user lives in.
TEST_F(CalendarStoreTest, TimesTheClocksSkipOrRepeatAreReadAsCalendarFilesMeanThem) {
    expectAgendas(calendar, {
        {"02:30 in Berlin's gap", "Europe/Berlin", "DTSTART:20260329T023000\r\n", utc(2026, 3, 28, 23),
         utc(2026, 3, 29, 22), at({utc(2026, 3, 29, 1, 30)})},
        {"a daily 02:30 across the gap", "Europe/Berlin", "DTSTART:20260327T023000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n",
         utc(2026, 3, 27, 23), utc(2026, 3, 31, 22),
         at({utc(2026, 3, 28, 1, 30), utc(2026, 3, 29, 1, 30), utc(2026, 3, 30, 0, 30), utc(2026, 3, 31, 0, 30)})},
        {"02:30 in Berlin's gap seen from New York", "America/New_York",
         "DTSTART;TZID=Europe/Berlin:20260329T023000\r\n", utc(2026, 3, 28, 4), utc(2026, 3, 29, 4),
         at({utc(2026, 3, 29, 1, 30)})},
        {"02:30 in Berlin's repeated hour", "Europe/Berlin", "DTSTART:20261025T023000\r\n", utc(2026, 10, 24, 22),
         utc(2026, 10, 25, 23), at({utc(2026, 10, 25, 0, 30)})},
        {"00:30 in Cairo's gap", "Africa/Cairo", "DTSTART:20270430T003000\r\n", utc(2027, 4, 29, 22),
         utc(2027, 4, 30, 21), at({utc(2027, 4, 29, 22, 30)})},
        {"00:15 in Santiago's gap", "America/Santiago", "DTSTART:20270905T001500\r\n", utc(2027, 9, 5, 4),
         utc(2027, 9, 6, 3), at({utc(2027, 9, 5, 4, 15)})},
        {"00:30 in Beirut's gap", "Asia/Beirut", "DTSTART:20260329T003000\r\n", utc(2026, 3, 28, 22),
         utc(2026, 3, 29, 21), at({utc(2026, 3, 28, 22, 30)})},
        {"00:30 in Havana's gap", "America/Havana", "DTSTART:20260308T003000\r\n", utc(2026, 3, 8, 5),
         utc(2026, 3, 9, 4), at({utc(2026, 3, 8, 5, 30)})},
        // Read with the offset before the gap, 23:30 is 00:30 of the next day.
        {"23:30 in Nuuk's gap", "America/Nuuk", "DTSTART:20260328T233000\r\n", utc(2026, 3, 28, 2),
         utc(2026, 3, 30, 1), at({utc(2026, 3, 29, 1, 30)})},
        {"an hourly series through Cairo's gap", "Africa/Cairo",
         "DTSTART;TZID=Africa/Cairo:20270429T223000\r\nRRULE:FREQ=HOURLY;INTERVAL=2;COUNT=3\r\n", utc(2027, 4, 29, 0),
         utc(2027, 4, 30, 21), at({utc(2027, 4, 29, 20, 30), utc(2027, 4, 29, 22, 30), utc(2027, 4, 29, 23, 30)})},
    });
}

// An all-day event on a day whose midnight is skipped ends at the next day's midnight, not 01:00.
TEST_F(CalendarStoreTest, AnAllDayEventEndsWhereTheNextDayBegins) {
    calendar.write(u"privat"_s, u"e.ics"_s, eventFile("e", "DTSTART;VALUE=DATE:20270430\r\n"));
    const CalendarStore cairo(calendar.path(), QTimeZone("Africa/Cairo"));

    EXPECT_EQ(shown(cairo.events(utc(2027, 4, 29, 22), utc(2027, 4, 30, 21))),
              (QList<Shown>{{u"e"_s, utc(2027, 4, 29, 22), utc(2027, 4, 30, 21)}}));
    EXPECT_TRUE(cairo.events(utc(2027, 4, 30, 21), utc(2027, 5, 1, 21)).isEmpty());
}

TEST_F(CalendarStoreTest, SeriesEndAtTheirUntilInstantAndDurationsCountCalendarDays) {
    expectAgendas(calendar, {
        {"UNTIL in UTC, the last day in Berlin", "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20260302T100000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T090000Z\r\n",
         utc(2026, 3, 5, 23), utc(2026, 3, 6, 23), {{u"e"_s, utc(2026, 3, 6, 9), utc(2026, 3, 6, 9)}}},
        {"UNTIL in UTC, a day after the last", "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20260302T100000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T090000Z\r\n",
         utc(2026, 3, 6, 23), utc(2026, 3, 7, 23), {}},
        {"UNTIL in UTC, the last day in Tokyo", "Asia/Tokyo",
         "DTSTART;TZID=Asia/Tokyo:20260302T100000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T010000Z\r\n",
         utc(2026, 3, 5, 15), utc(2026, 3, 6, 15), {{u"e"_s, utc(2026, 3, 6, 1), utc(2026, 3, 6, 1)}}},
        {"UNTIL in UTC, the last day in New York", "America/New_York",
         "DTSTART;TZID=America/New_York:20260302T100000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T150000Z\r\n",
         utc(2026, 3, 6, 5), utc(2026, 3, 7, 5), {{u"e"_s, utc(2026, 3, 6, 15), utc(2026, 3, 6, 15)}}},
        {"UNTIL in UTC, a floating start", "Europe/Berlin",
         "DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T090000Z\r\n",
         utc(2026, 3, 5, 23), utc(2026, 3, 6, 23), {{u"e"_s, utc(2026, 3, 6, 9), utc(2026, 3, 6, 10)}}},
        {"UNTIL in UTC within a day's hours", "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20260305T100000\r\nRRULE:FREQ=HOURLY;INTERVAL=12;UNTIL=20260306T090000Z\r\n",
         utc(2026, 3, 5, 23), utc(2026, 3, 6, 23), {{u"e"_s, utc(2026, 3, 6, 9), utc(2026, 3, 6, 9)}}},
        {"three days across the clock change", "Europe/Berlin", "DTSTART;VALUE=DATE:20271031\r\nDURATION:P3D\r\n",
         utc(2027, 11, 1, 23), utc(2027, 11, 2, 23), {{u"e"_s, utc(2027, 10, 30, 22), utc(2027, 11, 2, 23)}}},
        {"a day and an hour across the clock change", "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20261024T100000\r\nDURATION:P1DT1H\r\n", utc(2026, 10, 23, 22),
         utc(2026, 10, 24, 22), {{u"e"_s, utc(2026, 10, 24, 8), utc(2026, 10, 25, 10)}}},
        {"a weekly day-long event, the week of the clock change", "Europe/Berlin",
         "DTSTART;TZID=Europe/Berlin:20261017T120000\r\nDURATION:P1D\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n",
         utc(2026, 10, 24, 20), utc(2026, 10, 25, 23), {{u"e"_s, utc(2026, 10, 24, 10), utc(2026, 10, 25, 11)}}},
        {"a date with a stray UTC mark", "Europe/Berlin", "DTSTART:20261216Z\r\nDTEND:20261217Z\r\n",
         utc(2026, 12, 15, 23), utc(2026, 12, 16, 23), {{u"e"_s, utc(2026, 12, 15, 23), utc(2026, 12, 16, 23)}}},
    });
}

// Overrides of one instance, of it and every later one, and cancellations, each asked from Berlin.
TEST_F(CalendarStoreTest, CancelledAndMovedInstancesFollowTheirOverrides) {
    const QByteArray dailyAtNine = "DTSTART:20270105T090000Z\r\nDTEND:20270105T093000Z\r\nRRULE:FREQ=DAILY;COUNT=10\r\n";
    const struct {
        const char* what;
        QByteArray file;
        QDateTime from;
        QDateTime to;
        QList<Shown> expected;
    } cases[] = {
        {"a cancelled instance",
         seriesWith("e", dailyAtNine, {"RECURRENCE-ID:20270106T090000Z\r\nDTSTART:20270106T090000Z\r\nSTATUS:CANCELLED\r\n"}),
         utc(2027, 1, 5), utc(2027, 1, 8),
         {{u"e"_s, utc(2027, 1, 5, 9), utc(2027, 1, 5, 9, 30)}, {u"e"_s, utc(2027, 1, 7, 9), utc(2027, 1, 7, 9, 30)}}},
        {"a cancelled single event", eventFile("e", "DTSTART:20270106T090000Z\r\nSTATUS:CANCELLED\r\n"),
         utc(2027, 1, 5), utc(2027, 1, 8), {}},
        {"a cancelled series",
         eventFile("e", dailyAtNine + "STATUS:CANCELLED\r\n"), utc(2027, 1, 5), utc(2027, 1, 8), {}},
        {"this and future instances moved to 14:00 with a new title and length",
         seriesWith("e", dailyAtNine, {"RECURRENCE-ID;RANGE=THISANDFUTURE:20270107T090000Z\r\nSUMMARY:später\r\n"
                                  "DTSTART:20270107T140000Z\r\nDTEND:20270107T150000Z\r\n"}),
         utc(2027, 1, 6), utc(2027, 1, 9),
         {{u"e"_s, utc(2027, 1, 6, 9), utc(2027, 1, 6, 9, 30)},
          {u"später"_s, utc(2027, 1, 7, 14), utc(2027, 1, 7, 15)},
          {u"später"_s, utc(2027, 1, 8, 14), utc(2027, 1, 8, 15)}}},
        // An override of one later instance keeps its own time; a later range takes over from its instance on.
        {"later overrides of one instance and of a further range",
         seriesWith("e", dailyAtNine, {"RECURRENCE-ID;RANGE=THISANDFUTURE:20270107T090000Z\r\nSUMMARY:später\r\n"
                                  "DTSTART:20270107T140000Z\r\nDTEND:20270107T150000Z\r\n",
                                  "RECURRENCE-ID:20270109T090000Z\r\nSUMMARY:einmal\r\nDTSTART:20270109T100000Z\r\n",
                                  "RECURRENCE-ID;RANGE=THISANDFUTURE:20270111T090000Z\r\nSUMMARY:abends\r\n"
                                  "DTSTART:20270111T180000Z\r\n"}),
         utc(2027, 1, 8), utc(2027, 1, 13),
         {{u"später"_s, utc(2027, 1, 8, 14), utc(2027, 1, 8, 15)},
          {u"einmal"_s, utc(2027, 1, 9, 10), utc(2027, 1, 9, 10)},
          {u"später"_s, utc(2027, 1, 10, 14), utc(2027, 1, 10, 15)},
          {u"abends"_s, utc(2027, 1, 11, 18), utc(2027, 1, 11, 18)},
          {u"abends"_s, utc(2027, 1, 12, 18), utc(2027, 1, 12, 18)}}},
        // Moved a day ahead, the instance of 9 January shows on the 10th, outside its own day.
        {"this and future moved by a day into the asked day",
         seriesWith("e", dailyAtNine, {"RECURRENCE-ID;RANGE=THISANDFUTURE:20270107T090000Z\r\nSUMMARY:e\r\n"
                                  "DTSTART:20270108T090000Z\r\nDTEND:20270108T093000Z\r\n"}),
         utc(2027, 1, 15), utc(2027, 1, 16), {{u"e"_s, utc(2027, 1, 15, 9), utc(2027, 1, 15, 9, 30)}}},
        {"this and future cancelled",
         seriesWith("e", dailyAtNine, {"RECURRENCE-ID;RANGE=THISANDFUTURE:20270107T090000Z\r\n"
                                  "DTSTART:20270107T090000Z\r\nSTATUS:CANCELLED\r\n"}),
         utc(2027, 1, 6), utc(2027, 1, 20), {{u"e"_s, utc(2027, 1, 6, 9), utc(2027, 1, 6, 9, 30)}}},
        // Berlin's wall clock keeps the move across the change to summer time on 28 March.
        {"this and future on a zoned clock across the clock change",
         seriesWith("e", "DTSTART;TZID=Europe/Berlin:20270322T090000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n",
                    {"RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20270322T090000\r\n"
                     "SUMMARY:e\r\nDTSTART;TZID=Europe/Berlin:20270322T140000\r\n"}),
         utc(2027, 3, 28), utc(2027, 4, 4), {{u"e"_s, utc(2027, 3, 29, 12), utc(2027, 3, 29, 12)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.write(u"privat"_s, u"e.ics"_s, c.file);

        const CalendarStore::Agenda agenda = store().agenda(c.from, c.to);

        QList<Shown> found = shown(agenda.events);
        std::sort(found.begin(), found.end(), [](const Shown& a, const Shown& b) { return a.start < b.start; });
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(agenda.skippedFiles, 0);
    }
}

// Expected days of week 1 are those of ISO 8601 (RFC 5545 numbers weeks so): week 1 of 2031
// begins on Monday 30 December 2030.
TEST_F(CalendarStoreTest, AWeekNumberRuleFallsOnItsDaysAroundNewYear) {
    expectAgendas(calendar, {
        {"week 1 of 2031, begun in 2030", "UTC", "DTSTART:20270104T120000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n",
         utc(2030, 12, 29), utc(2031, 1, 2), at({utc(2030, 12, 30, 12)})},
        {"week 1 of 2030, begun in 2029", "UTC", "DTSTART:20270104T120000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n",
         utc(2029, 12, 25), utc(2030, 1, 8), at({utc(2029, 12, 31, 12)})},
        {"week 1 of 2033, in January", "UTC", "DTSTART:20270104T120000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n",
         utc(2032, 12, 25), utc(2033, 1, 8), at({utc(2033, 1, 3, 12)})},
        {"the last week of 2026 from Berlin", "Europe/Berlin",
         "DTSTART:20200101T080000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=-1;BYDAY=TH\r\n", utc(2026, 12, 20), utc(2027, 1, 10),
         at({utc(2026, 12, 31, 8)})},
    });
}

// Series whose dates and lengths belong to their own clock, not the user's.
TEST_F(CalendarStoreTest, DatesAndFloatingTimesOfASeriesAreReadOnItsOwnClock) {
    const QByteArray tokyo = "DTSTART;TZID=Asia/Tokyo:20270301T080000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n";
    const QByteArray nights = "DTSTART:20270313T220000\r\nDTEND:20270314T040000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n";
    const QByteArray floatingExcluded = "DTSTART:20270401T010000\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20270402T010000Z\r\n";
    expectAgendas(calendar, {
        // Tokyo's 5 March 08:00 is New York's 4 March 18:00.
        {"a dated exclusion of Tokyo's day, from New York", "America/New_York",
         tokyo + "EXDATE;VALUE=DATE:20270305\r\n", utc(2027, 3, 4, 5), utc(2027, 3, 6, 5),
         at({utc(2027, 3, 5, 23)})},
        {"a dated recurrence id of Tokyo's day, from New York", "America/New_York",
         tokyo + "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:e\r\nRECURRENCE-ID;VALUE=DATE:20270305\r\nDTSTART:20270310T000000Z\r\n",
         utc(2027, 3, 4, 5), utc(2027, 3, 6, 5), at({utc(2027, 3, 5, 23)})},
        {"a dated extra day at the series' time of day, from New York", "America/New_York",
         "DTSTART;TZID=Asia/Tokyo:20270301T080000\r\nRDATE;VALUE=DATE:20270310\r\n", utc(2027, 3, 9, 5),
         utc(2027, 3, 10, 5), at({utc(2027, 3, 9, 23)})},
        // New York moves its clocks on 14 March at 02:00: every night is still 22:00–04:00.
        {"floating nights across New York's clock change", "America/New_York", nights, utc(2027, 3, 13, 5),
         utc(2027, 3, 16, 4),
         {{u"e"_s, utc(2027, 3, 14, 3), utc(2027, 3, 14, 8)},
          {u"e"_s, utc(2027, 3, 15, 2), utc(2027, 3, 15, 8)},
          {u"e"_s, utc(2027, 3, 16, 2), utc(2027, 3, 16, 8)}}},
        {"floating nights in Berlin", "Europe/Berlin", nights, utc(2027, 3, 14, 23), utc(2027, 3, 15, 23),
         {{u"e"_s, utc(2027, 3, 14, 21), utc(2027, 3, 15, 3)}, {u"e"_s, utc(2027, 3, 15, 21), utc(2027, 3, 16, 3)}}},
        {"a floating series' exclusion in UTC, in New York", "America/New_York", floatingExcluded,
         utc(2027, 4, 1, 4), utc(2027, 4, 4, 4), at({utc(2027, 4, 1, 5), utc(2027, 4, 3, 5)})},
        {"a floating series' exclusion in UTC, in Berlin", "Europe/Berlin", floatingExcluded, utc(2027, 3, 31, 22),
         utc(2027, 4, 3, 22), at({utc(2027, 3, 31, 23), utc(2027, 4, 2, 23)})},
        {"a floating series' exclusion in UTC, in UTC", "UTC", floatingExcluded, utc(2027, 4, 1), utc(2027, 4, 4),
         at({utc(2027, 4, 1, 1), utc(2027, 4, 3, 1)})},
    });
}

// A gap's time has the offset before the gap, a repeated time is the earlier (as for Berlin itself).
TEST_F(CalendarStoreTest, AFilesOwnZoneReadsSkippedAndRepeatedTimesAsKnownZonesDo) {
    const struct {
        const char* what;
        QByteArray start;
        QDateTime expected;
    } cases[] = {
        {"in the gap", "20260329T023000", utc(2026, 3, 29, 1, 30)},
        {"in the repeated hour", "20261025T023000", utc(2026, 10, 25, 0, 30)},
        {"after the repeated hour", "20261025T033000", utc(2026, 10, 25, 2, 30)},
        {"in summer", "20260701T120000", utc(2026, 7, 1, 10)},
        {"in winter", "20261216T100000", utc(2026, 12, 16, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.write(u"privat"_s, u"e.ics"_s,
                       calendarOf(ownBerlin("Eigene") + eventIn("e", "DTSTART;TZID=Eigene:" + c.start + "\r\n")));

        const QList<CalendarEvent> events = store().events(c.expected.addDays(-1), c.expected.addDays(1));

        EXPECT_EQ(shown(events), at({c.expected}));
    }
}

namespace {

// What moving a to-do on records of the change (checked off on Christmas morning).
const QByteArray movedOnRecord = "DTSTAMP:20261225T090000Z\r\nLAST-MODIFIED:20261225T090000Z\r\nSEQUENCE:1\r\n";

QByteArray todoFile(const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Müll\r\n"
           "STATUS:NEEDS-ACTION\r\n" +
           lines + "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

}

// Checking off a repeating to-do completes its present instance: it moves on to the next one the
// rule gives (RFC 5545's expansion) and stays open, every other line as it was.
TEST_F(CalendarStoreTest, CheckingOffARepeatingToDoOpensItsNextInstance) {
    const struct {
        const char* what;
        QByteArray lines;
        QByteArray expectedLines;  // nothing: completed for good
        std::optional<QDateTime> nextDue;
    } cases[] = {
        {"weekly on Tuesdays, due in Berlin", "DUE;TZID=Europe/Berlin:20261201T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n",
         "DUE;TZID=Europe/Berlin:20261208T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n", local(2026, 12, 8, 20)},
        {"start and due move together", "DTSTART:20261201T080000Z\r\nDUE:20261201T100000Z\r\nRRULE:FREQ=DAILY\r\n",
         "DTSTART:20261202T080000Z\r\nDUE:20261202T100000Z\r\nRRULE:FREQ=DAILY\r\n", utc(2026, 12, 2, 10)},
        {"dates, with the count left", "DTSTART;VALUE=DATE:20261201\r\nDUE;VALUE=DATE:20261203\r\n"
                                       "RRULE:FREQ=WEEKLY;COUNT=3\r\n",
         "DTSTART;VALUE=DATE:20261208\r\nDUE;VALUE=DATE:20261210\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n", local(2026, 12, 10)},
        {"an excluded instance is passed over",
         "DUE:20261201T200000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20261202T200000Z\r\n",
         "DUE:20261203T200000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20261202T200000Z\r\n", utc(2026, 12, 3, 20)},
        // Months without a 31st have no instance.
        {"monthly on the 31st", "DUE:20270131T090000Z\r\nRRULE:FREQ=MONTHLY\r\n",
         "DUE:20270331T090000Z\r\nRRULE:FREQ=MONTHLY\r\n", utc(2027, 3, 31, 9)},
        {"the last of its count", "DUE:20261201T200000Z\r\nRRULE:FREQ=DAILY;COUNT=1\r\n", {}, std::nullopt},
        {"the last before its end", "DUE;TZID=Europe/Berlin:20261201T200000\r\nRRULE:FREQ=DAILY;UNTIL=20261201T190000Z\r\n",
         {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.write(u"liste"_s, u"t.ics"_s, todoFile(c.lines));

        ASSERT_TRUE(store().complete({u"liste"_s, u"t"_s}, TestCalendar::christmasMorning()));

        const QList<Reminder> open = store().openReminders(std::nullopt).items;
        if (c.expectedLines.isEmpty()) {
            QByteArray expected = todoFile(c.lines);
            expected.replace("STATUS:NEEDS-ACTION\r\n", "STATUS:COMPLETED\r\n");
            expected.replace("BEGIN:VALARM", "COMPLETED:20261225T090000Z\r\nPERCENT-COMPLETE:100\r\n"
                                             "DTSTAMP:20261225T090000Z\r\nLAST-MODIFIED:20261225T090000Z\r\nBEGIN:VALARM");
            EXPECT_EQ(calendar.read(u"liste"_s, u"t.ics"_s), expected);
            EXPECT_TRUE(open.isEmpty());
            continue;
        }
        EXPECT_EQ(calendar.read(u"liste"_s, u"t.ics"_s), todoFile(c.expectedLines + movedOnRecord));
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open.first().due, c.nextDue);
    }
}

TEST_F(CalendarStoreTest, AnEmptyRootGetsACalendarAndAListForEventsAndRemindersInEitherOrder) {
    for (const bool reminderFirst : {false, true}) {
        SCOPED_TRACE(reminderFirst ? "reminder first" : "event first");
        const QTemporaryDir root;
        const CalendarStore empty(root.path(), berlin);
        empty.createFirstCollections(u"Kalender"_s, u"Erinnerungen"_s);
        const auto addEvent = [&] {
            return empty.addEvent(u"Zahnarzt"_s, {}, local(2026, 12, 28, 15), local(2026, 12, 28, 16), false,
                                  TestCalendar::christmasMorning());
        };
        const auto addReminder = [&] {
            return empty.addReminder(u"Milch"_s, std::nullopt, std::nullopt, TestCalendar::christmasMorning());
        };

        std::optional<Reminder> reminder = reminderFirst ? addReminder() : std::nullopt;
        const std::optional<CalendarEvent> event = addEvent();
        if (!reminderFirst)
            reminder = addReminder();

        ASSERT_TRUE(event && reminder);
        EXPECT_EQ(event->id.collection, u"calendar"_s);
        EXPECT_EQ(event->calendarTitle, u"Kalender"_s);
        EXPECT_EQ(reminder->id.collection, u"reminders"_s);
        EXPECT_EQ(reminder->listTitle, u"Erinnerungen"_s);
        EXPECT_EQ(QFileInfo(root.path() + u"/calendar"_s).permissions().toInt() & 0x0077, 0);
    }
}

TEST_F(CalendarStoreTest, ARootWithAnyFolderGetsNoNewCollections) {
    calendar.addCollection(u"aufgaben"_s);
    QDir(calendar.path()).mkdir(u".git"_s);

    store().createFirstCollections(u"Kalender"_s, u"Erinnerungen"_s);

    EXPECT_EQ(QDir(calendar.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"aufgaben"_s});
}
