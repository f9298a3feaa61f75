#include "tools/personal/CalendarTool.h"

#include "engine/ResearchLog.h"

#include "support/QtPrinters.h"
#include "support/TestCalendar.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "support/UserZone.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray eventFile(const QByteArray& title, const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The calendar tool asked in the zone a user's session sets with TZ, on `now`'s wall clock there.
class CalendarToolTest : public ::testing::Test {
protected:
    QString ask(const char* zone, QDateTime now, const QString& text) {
        const UserZone user(zone);
        now.setTimeZone(QTimeZone::systemTimeZone());
        CalendarTool::setClock([now] { return now; });
        return TestTasks::wait(CalendarTool::agenda(text, std::make_shared<ResearchLog>())).text;
    }

    const UiLanguage german{Lang::de};
    const TestCalendar calendar{TestCalendar::christmasMorning()};
};

QDateTime wallClock(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(10, 0));
}

}

TEST_F(CalendarToolTest, SeriesEndingInUtcAndTimesInTheGapShowOnTheirDays) {
    calendar.write(u"privat"_s, u"serie.ics"_s,
                   eventFile("Serie", "DTSTART;TZID=Europe/Berlin:20260302T100000\r\nDTEND;TZID=Europe/Berlin:"
                                      "20260302T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260306T090000Z\r\n"));
    calendar.write(u"privat"_s, u"nachts.ics"_s, eventFile("Nachts", "DTSTART:20260329T023000\r\nDTEND:20260329T043000\r\n"));
    calendar.write(u"privat"_s, u"taeglich.ics"_s,
                   eventFile("Täglich", "DTSTART:20260320T023000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"));

    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 1), u"Was steht am 6.3.2026 an?"_s),
              u"Am Freitag, 6. März:\n• **Serie** – 10:00–11:00"_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 1), u"Was steht am 7.3.2026 an?"_s),
              u"Am Samstag, 7. März steht nichts im Kalender."_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 28), u"Was steht morgen an?"_s),
              u"Am Sonntag, 29. März:\n• **Nachts** – 03:30–04:30\n• **Täglich** – 03:30–04:00"_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 28), u"Was habe ich diese Woche vor?"_s),
              u"Deine Termine ab Samstag, 28. März:\n"
              u"• **Täglich** – Sa 02:30–03:00\n• **Nachts** – So 03:30–04:30\n• **Täglich** – So 03:30–04:00\n"
              u"• **Täglich** – Mo 02:30–03:00\n• **Täglich** – Di 02:30–03:00\n• **Täglich** – Mi 02:30–03:00\n"
              u"• **Täglich** – Do 02:30–03:00\n• **Täglich** – Fr 02:30–03:00"_s);
}

// Cairo and Santiago skip midnight when summer time starts: that day begins at 01:00 and
// ends at the next day's midnight.
TEST_F(CalendarToolTest, ADayWhoseMidnightIsSkippedEndsAtTheNextMidnight) {
    calendar.write(u"privat"_s, u"feiertag.ics"_s, eventFile("Feiertag", "DTSTART;VALUE=DATE:20270430\r\n"));
    calendar.write(u"privat"_s, u"frueh.ics"_s,
                   eventFile("Früh", "DTSTART;TZID=America/Santiago:20270906T001500\r\n"
                                     "DTEND;TZID=America/Santiago:20270906T004500\r\n"));

    EXPECT_EQ(ask("Africa/Cairo", wallClock(2027, 4, 29), u"Was steht morgen an?"_s),
              u"Am Freitag, 30. April:\n• **Feiertag** – ganztägig"_s);
    EXPECT_EQ(ask("Africa/Cairo", wallClock(2027, 4, 30), u"Was steht morgen an?"_s),
              u"Am Samstag, 1. Mai steht nichts im Kalender."_s);
    EXPECT_EQ(ask("America/Santiago", wallClock(2027, 9, 5), u"Was steht heute an?"_s),
              u"Am Sonntag, 5. September steht nichts im Kalender."_s);
    EXPECT_EQ(ask("America/Santiago", wallClock(2027, 9, 5), u"Was steht morgen an?"_s),
              u"Am Montag, 6. September:\n• **Früh** – 00:15–00:45"_s);
}

TEST_F(CalendarToolTest, AnAliasAndAPathStyleZoneNameShowAtNewYorksHour) {
    calendar.write(u"privat"_s, u"alias.ics"_s,
                   eventFile("Alias", "DTSTART;TZID=US/Eastern:20260310T135000\r\nDTEND;TZID=US/Eastern:"
                                      "20260310T145000\r\n"));
    calendar.write(u"privat"_s, u"pfad.ics"_s,
                   eventFile("Pfad", "DTSTART;TZID=/freeassociation.sourceforge.net/America/New_York:20260310T135000\r\n"
                                     "DTEND;TZID=/freeassociation.sourceforge.net/America/New_York:20260310T145000\r\n"));

    EXPECT_EQ(ask("America/New_York", wallClock(2026, 3, 9), u"Was steht morgen an?"_s),
              u"Am Dienstag, 10. März:\n• **Alias** – 13:50–14:50\n• **Pfad** – 13:50–14:50"_s);
    EXPECT_EQ(ask("Europe/Berlin", wallClock(2026, 3, 9), u"Was steht morgen an?"_s),
              u"Am Dienstag, 10. März:\n• **Alias** – 18:50–19:50\n• **Pfad** – 18:50–19:50"_s);
}

// Like a reminder, a new event that finds no calendar says why and where it looked.
TEST_F(CalendarToolTest, ANewEventWithoutACalendarSaysWhereItLooked) {
    calendar.write(u"aufgaben"_s, u"t.ics"_s,
                   "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Milch\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const auto add = [] {
        return TestTasks::wait(
            CalendarTool::addEvent(u"Trag morgen um 15 Uhr Zahnarzt ein"_s, std::make_shared<ResearchLog>(), QUuid()));
    };
    const QString shown = QDir::toNativeSeparators(calendar.path());

    const CalendarTool::Answer german = add();
    EXPECT_EQ(german.text, u"Der Termin konnte nicht gespeichert werden. Im Kalenderordner ("_s + shown +
                               u") gibt es keinen Kalender für Termine."_s);
    EXPECT_TRUE(german.unsaved);
    EXPECT_EQ(calendar.files(u"aufgaben"_s), QStringList{u"t.ics"_s});
    ASSERT_TRUE(QDir(calendar.path() + u"/aufgaben"_s).removeRecursively());
    EXPECT_EQ(add().text, german.text);
    {
        const UiLanguage english{Lang::en};
        EXPECT_EQ(add().text, u"The event couldn't be saved. The calendar folder ("_s + shown +
                                  u") holds no calendar for events."_s);
    }
    {
        const UiLanguage swedish{Lang::sv};
        EXPECT_EQ(add().text,
                  u"Händelsen kunde inte sparas. Kalendermappen ("_s + shown + u") har ingen kalender för händelser."_s);
    }
    EXPECT_TRUE(QDir(calendar.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
