#include "platform/calendar/IcsFile.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QDate>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray calendarOf(const QByteArray& inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

QByteArray eventOf(const QByteArray& lines) {
    return "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\n" + lines + "END:VEVENT\r\n";
}

QList<QDateTime> startsOf(const QByteArray& file, const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    const std::optional<IcsFile::Document> document = IcsFile::parsed(file);
    if (!document)
        return {};
    QList<QDateTime> starts;
    for (const CalendarEvent& event : IcsFile::occurrences(*document, from, to, zone).events)
        starts.append(event.start);
    std::sort(starts.begin(), starts.end());
    return starts;
}

QDateTime at(QDate day, int hour, int minute, const QTimeZone& zone) {
    return QDateTime(day, QTime(hour, minute), zone);
}

// Week numbers as ISO 8601 gives them (Qt's own count), a negative one from the year's last week.
bool inWeek(QDate day, int week) {
    int weekYear = 0;
    const int number = day.weekNumber(&weekYear);
    const int weeksInYear = QDate(weekYear, 12, 28).weekNumber();
    return week > 0 ? number == week : number == weeksInYear + 1 + week;
}

const char* const dayNames[] = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};

}

// Every instance of a yearly week-number rule over twenty years lies on the asked weekday of
// the asked ISO week, the days of the year's last week in December and those of week 1 in
// the year before included; the series' first instance is its DTSTART.
TEST(IcsFileRecurrence, YearlyWeekNumbersFollowIsoWeeksAroundNewYear) {
    const QList<QDate> firstDays = {QDate(2015, 12, 28), QDate(2016, 1, 3),  QDate(2019, 12, 30), QDate(2020, 12, 31),
                                    QDate(2021, 1, 1),   QDate(2025, 12, 29), QDate(2026, 12, 27), QDate(2027, 1, 4)};
    const QList<QByteArray> zones = {"Europe/Berlin", "America/New_York", "Asia/Tokyo"};
    int checked = 0;
    for (const int week : {1, 52, 53, -1, -2}) {
        for (const int weekday : {1, 4, 5, 7}) {
            for (qsizetype i = 0; i < firstDays.size(); ++i) {
                const QDate first = firstDays[i];
                // Dates, and times in each zone, read in that zone.
                const bool dated = i % 4 == 0;
                const QByteArray tzid = zones[i % zones.size()];
                const QTimeZone zone(tzid);
                const QByteArray rule = "RRULE:FREQ=YEARLY;BYWEEKNO=" + QByteArray::number(week) +
                                        ";BYDAY=" + dayNames[weekday] + "\r\n";
                const QByteArray start = dated ? "DTSTART;VALUE=DATE:" + first.toString(u"yyyyMMdd"_s).toLatin1()
                                               : "DTSTART;TZID=" + tzid + ':' +
                                                     first.toString(u"yyyyMMdd"_s).toLatin1() + "T100000";
                SCOPED_TRACE((start + " " + rule).toStdString());
                const QDate last = first.addYears(20);
                QList<QDateTime> expected{at(first, dated ? 0 : 10, 0, zone)};
                for (QDate day = first.addDays(1); day < last; day = day.addDays(1))
                    if (day.dayOfWeek() == weekday && inWeek(day, week))
                        expected.append(at(day, dated ? 0 : 10, 0, zone));
                const QList<QDateTime> found = startsOf(calendarOf(eventOf(start + "\r\n" + rule)),
                                                        at(first, 0, 0, zone), at(last, 0, 0, zone), zone);
                EXPECT_EQ(found, expected);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 160);
}

TEST(IcsFileRecurrence, WeekNumberRulesFromTheIssue) {
    const QTimeZone utc = QTimeZone::utc();
    struct Case {
        const char* what;
        QByteArray lines;
        QDate from;
        QDate to;
        QList<QDate> expected;
    };
    const Case cases[] = {
        {"the Sundays of week 52 in 2028 and 2029", "DTSTART:20261227T100000Z\r\nRRULE:FREQ=YEARLY;BYWEEKNO=52;BYDAY=SU\r\n",
         QDate(2028, 12, 1), QDate(2030, 1, 10), {QDate(2028, 12, 31), QDate(2029, 12, 30)}},
        {"no Tuesday after a December start in week 1",
         "DTSTART;VALUE=DATE:20251229\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO\r\n", QDate(2025, 12, 29),
         QDate(2027, 1, 10), {QDate(2025, 12, 29), QDate(2027, 1, 4)}},
        // Without BYDAY the whole week.
        {"a whole week", "DTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;COUNT=7\r\n", QDate(2027, 1, 1),
         QDate(2028, 1, 10),
         {QDate(2027, 1, 4), QDate(2027, 1, 5), QDate(2027, 1, 6), QDate(2027, 1, 7), QDate(2027, 1, 8),
          QDate(2027, 1, 9), QDate(2027, 1, 10)}},
        // Week 1 of 2027 then begins on Sunday 3 January, the first week from a Sunday with four days of the year.
        {"weeks starting on Sunday",
         "DTSTART;VALUE=DATE:20270103\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=SU,SA;WKST=SU;COUNT=2\r\n",
         QDate(2027, 1, 1), QDate(2028, 1, 10), {QDate(2027, 1, 3), QDate(2027, 1, 9)}},
        {"every other year, counted", "DTSTART;VALUE=DATE:20261231\r\nRRULE:FREQ=YEARLY;INTERVAL=2;BYWEEKNO=-1;"
                                      "BYDAY=TH;COUNT=3\r\n",
         QDate(2026, 1, 1), QDate(2040, 1, 1), {QDate(2026, 12, 31), QDate(2028, 12, 28), QDate(2030, 12, 26)}},
        {"until a day", "DTSTART;VALUE=DATE:20261231\r\nRRULE:FREQ=YEARLY;BYWEEKNO=53;BYDAY=TH;UNTIL=20330101\r\n",
         QDate(2026, 1, 1), QDate(2040, 1, 1), {QDate(2026, 12, 31), QDate(2032, 12, 30)}},
        // DTSTART is no instance of this rule, but the first of the series all the same.
        {"in one month only", "DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,FR;BYMONTH=12\r\n",
         QDate(2026, 1, 1), QDate(2031, 1, 1), {QDate(2026, 1, 1), QDate(2029, 12, 31), QDate(2030, 12, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QDate> found;
        for (const QDateTime& start :
             startsOf(calendarOf(eventOf(c.lines)), at(c.from, 0, 0, utc), at(c.to, 0, 0, utc), utc))
            found.append(start.date());
        EXPECT_EQ(found, c.expected);
    }
}

// Later instances move from the times the series writes for them, even where the clocks skip
// that time: 02:30 on the day of the change to summer time is read as 03:30, and moved an
// hour later it is 03:30 again, not 04:30.
TEST(IcsFileRecurrence, AShiftOfLaterInstancesStartsFromTheirWrittenTime) {
    struct Case {
        QByteArray tzid;
        QDate first;
        QDate gapDay;
        QTime expected;  // on the gap day, in the zone
    };
    const Case cases[] = {
        {"Europe/Berlin", QDate(2027, 3, 22), QDate(2027, 3, 28), QTime(3, 30)},
        {"America/New_York", QDate(2027, 3, 8), QDate(2027, 3, 14), QTime(3, 30)},
        // Tokyo changes no clocks: every later instance is simply an hour later.
        {"Asia/Tokyo", QDate(2027, 3, 22), QDate(2027, 3, 28), QTime(3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tzid.toStdString());
        const QTimeZone zone(c.tzid);
        const QByteArray day = c.first.addDays(3).toString(u"yyyyMMdd"_s).toLatin1();
        const QByteArray file = calendarOf(
            eventOf("DTSTART;TZID=" + c.tzid + ':' + c.first.toString(u"yyyyMMdd"_s).toLatin1() +
                    "T023000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=10\r\n") +
            "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\nRECURRENCE-ID;RANGE=THISANDFUTURE;TZID=" + c.tzid + ':' + day +
            "T023000\r\nDTSTART;TZID=" + c.tzid + ':' + day + "T033000\r\nDURATION:PT30M\r\nEND:VEVENT\r\n");

        const QList<QDateTime> found = startsOf(file, at(c.gapDay, 0, 0, zone), at(c.gapDay.addDays(2), 0, 0, zone), zone);

        EXPECT_EQ(found, (QList<QDateTime>{QDateTime(c.gapDay, c.expected, zone),
                                           QDateTime(c.gapDay.addDays(1), QTime(3, 30), zone)}));
    }
}

// A cancelled series shows nothing until an override of this and later instances brings it
// back; those instances take the override's status.
TEST(IcsFileRecurrence, ACancelledSeriesComesBackFromALiveLaterOverride) {
    struct Case {
        const char* what;
        QByteArray overrideStatus;
        QList<QDate> expected;
    };
    const Case cases[] = {
        {"confirmed from 18 January", "STATUS:CONFIRMED\r\n", {QDate(2027, 1, 18), QDate(2027, 1, 25), QDate(2027, 2, 1)}},
        {"without a status of its own", "", {QDate(2027, 1, 18), QDate(2027, 1, 25), QDate(2027, 2, 1)}},
        {"cancelled as well", "STATUS:CANCELLED\r\n", {}},
    };
    for (const QByteArray tzid : {"Europe/Berlin", "America/New_York", "Asia/Tokyo"}) {
        const QTimeZone zone(tzid);
        for (const Case& c : cases) {
            SCOPED_TRACE(tzid.toStdString() + " " + c.what);
            const QByteArray file = calendarOf(
                eventOf("DTSTART;TZID=" + tzid + ":20270104T100000\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\nSTATUS:CANCELLED\r\n") +
                "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\nRECURRENCE-ID;RANGE=THISANDFUTURE;TZID=" + tzid +
                ":20270118T100000\r\nDTSTART;TZID=" + tzid + ":20270118T100000\r\n" + c.overrideStatus + "END:VEVENT\r\n");

            QList<QDate> found;
            for (const QDateTime& start : startsOf(file, at(QDate(2027, 1, 1), 0, 0, zone), at(QDate(2027, 3, 1), 0, 0, zone), zone)) {
                EXPECT_EQ(start.time(), QTime(10, 0));
                found.append(start.date());
            }
            EXPECT_EQ(found, c.expected);
        }
    }
}

// A floating series' exclusion written in a zone means the wall-clock time it writes, in
// whatever zone the user is.
TEST(IcsFileRecurrence, AFloatingSeriesDropsAnExclusionWrittenInAZone) {
    for (const QByteArray userZone : {"Europe/Berlin", "America/New_York", "Asia/Tokyo"}) {
        for (const QByteArray exclusion : {"EXDATE;TZID=Europe/Berlin:20270402T010000", "EXDATE;TZID=Asia/Tokyo:20270402T010000",
                                           "EXDATE:20270402T010000Z", "EXDATE:20270402T010000"}) {
            SCOPED_TRACE((userZone + " " + exclusion).toStdString());
            const QTimeZone zone(userZone);
            const QByteArray file =
                calendarOf(eventOf("DTSTART:20270401T010000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n" + exclusion + "\r\n"));

            const QList<QDateTime> found = startsOf(file, at(QDate(2027, 3, 31), 0, 0, zone), at(QDate(2027, 4, 5), 0, 0, zone), zone);

            EXPECT_EQ(found, (QList<QDateTime>{at(QDate(2027, 4, 1), 1, 0, zone), at(QDate(2027, 4, 3), 1, 0, zone)}));
        }
    }
}

// Several overrides of one instance (the same UID and RECURRENCE-ID, in any order): the one
// with the highest SEQUENCE stands, then the latest DTSTAMP; a cancelled one that stands
// removes the instance, one that is superseded moves or removes nothing.
TEST(IcsFileRecurrence, OfSeveralOverridesOfAnInstanceTheLatestStands) {
    const auto override = [](const QByteArray& sequence, const QByteArray& stamp, const QByteArray& start,
                             const QByteArray& status = {}) {
        return "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\nRECURRENCE-ID;TZID=Europe/Berlin:20270106T100000\r\n" + sequence +
               "DTSTAMP:" + stamp + "\r\nDTSTART;TZID=Europe/Berlin:20270106T" + start + "\r\n" + status +
               "END:VEVENT\r\n";
    };
    struct Case {
        const char* what;
        QByteArray overrides;
        QList<QTime> onTheDay;  // the starts on 6 January
    };
    const Case cases[] = {
        {"sequences 0, 1, 2", override("SEQUENCE:0\r\n", "20261201T000000Z", "110000") +
                                  override("SEQUENCE:1\r\n", "20261202T000000Z", "120000") +
                                  override("SEQUENCE:2\r\n", "20261203T000000Z", "130000"),
         {QTime(13, 0)}},
        {"the highest first", override("SEQUENCE:2\r\n", "20261201T000000Z", "130000") +
                                  override("SEQUENCE:0\r\n", "20261203T000000Z", "110000") +
                                  override("", "20261204T000000Z", "090000"),
         {QTime(13, 0)}},
        {"equal sequences, the later stamp", override("SEQUENCE:1\r\n", "20261205T000000Z", "150000") +
                                                 override("SEQUENCE:1\r\n", "20261202T000000Z", "120000"),
         {QTime(15, 0)}},
        {"the latest cancelled", override("SEQUENCE:1\r\n", "20261202T000000Z", "120000") +
                                     override("SEQUENCE:2\r\n", "20261203T000000Z", "100000", "STATUS:CANCELLED\r\n"),
         {}},
        {"an earlier one cancelled", override("SEQUENCE:1\r\n", "20261202T000000Z", "100000", "STATUS:CANCELLED\r\n") +
                                         override("SEQUENCE:2\r\n", "20261203T000000Z", "140000"),
         {QTime(14, 0)}},
    };
    for (const QByteArray userZone : {"Europe/Berlin", "America/New_York"}) {
        const QTimeZone zone(userZone);
        const QTimeZone berlin("Europe/Berlin");
        for (const Case& c : cases) {
            SCOPED_TRACE(userZone.toStdString() + " " + c.what);
            const QByteArray file =
                calendarOf(eventOf("DTSTART;TZID=Europe/Berlin:20270104T100000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n") +
                           c.overrides);
            QList<QTime> onTheDay;
            for (const QDateTime& start : startsOf(file, at(QDate(2027, 1, 1), 0, 0, zone), at(QDate(2027, 2, 1), 0, 0, zone), zone)) {
                if (start.toTimeZone(berlin).date() == QDate(2027, 1, 6))
                    onTheDay.append(start.toTimeZone(berlin).time());
                else
                    EXPECT_EQ(start.toTimeZone(berlin).time(), QTime(10, 0));
            }
            EXPECT_EQ(onTheDay, c.onTheDay);
            EXPECT_EQ(startsOf(file, at(QDate(2027, 1, 1), 0, 0, zone), at(QDate(2027, 2, 1), 0, 0, zone), zone).size(),
                      4 + c.onTheDay.size());
        }
    }
}

namespace {

// The starts libical's own iterator gives a rule from its DTSTART over [from, to), on Berlin's clock.
QList<QDateTime> libicalStarts(const QByteArray& rule, const QByteArray& start, const QDateTime& from,
                               const QDateTime& to) {
    const QTimeZone berlin("Europe/Berlin");
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
    icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, icaltime_from_string(start.constData()));
    QList<QDateTime> starts;
    for (icaltimetype t = icalrecur_iterator_next(iterator); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(iterator)) {
        const QDateTime moment(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), berlin);
        if (moment >= to)
            break;
        if (moment >= from)
            starts.append(moment);
    }
    icalrecur_iterator_free(iterator);
    return starts;
}

}

// Rules of days or longer that list several times of day are expanded by day, the times within
// a day apart: they give the starts libical's iterator gives, and a rule that fires every
// second of the year still reaches the asked day.
TEST(IcsFileRecurrence, SeveralTimesOfADayGiveTheStartsOfTheRule) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime from(QDate(2027, 3, 20), QTime(0, 0), berlin);
    const QDateTime to(QDate(2027, 4, 10), QTime(0, 0), berlin);
    const QByteArray rules[] = {
        "FREQ=DAILY;BYHOUR=9,17",
        "FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=8,12;BYMINUTE=0,30",
        "FREQ=MONTHLY;BYMONTHDAY=1,25;BYMINUTE=5,55",
        "FREQ=DAILY;INTERVAL=3;BYHOUR=6,18;COUNT=58",
        "FREQ=DAILY;BYHOUR=7,20;UNTIL=20270401T190000",
        "FREQ=YEARLY;BYMONTH=3,4;BYDAY=SA;BYHOUR=10,11;BYSECOND=0,30",
    };
    for (const QByteArray& rule : rules) {
        SCOPED_TRACE(rule.toStdString());
        const QByteArray file = calendarOf(eventOf("DTSTART;TZID=Europe/Berlin:20270102T090000\r\nRRULE:" + rule + "\r\n"));
        EXPECT_EQ(startsOf(file, from, to, berlin), libicalStarts(rule, "20270102T090000", from, to));
    }

    // A rule within a day takes its days from libical with no list of hours left over: the
    // hours of a day counted once each.
    const QByteArray hourly = calendarOf(
        eventOf("DTSTART:20270101T090000Z\r\nDURATION:PT10M\r\nRRULE:FREQ=HOURLY;BYHOUR=9,10,11;COUNT=6\r\n"));
    QList<QDateTime> hours;
    for (const int day : {1, 2})
        for (const int hour : {9, 10, 11})
            hours.append(QDateTime(QDate(2027, 1, day), QTime(hour, 0), QTimeZone::utc()));
    EXPECT_EQ(startsOf(hourly, hours.first(), hours.last().addDays(3), QTimeZone::utc()), hours);

    auto every = [](int first, int last) {
        QByteArrayList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QByteArray::number(n));
        return numbers.join(',');
    };
    const QByteArray everySecond = calendarOf(eventOf(
        "DTSTART:20200101T000000Z\r\nRRULE:FREQ=YEARLY;BYMONTH=" + every(1, 12) + ";BYMONTHDAY=" + every(1, 31) +
        ";BYHOUR=" + every(0, 23) + ";BYMINUTE=" + every(0, 59) + ";BYSECOND=" + every(0, 59) + "\r\n"));
    const QDateTime day(QDate(2026, 12, 17), QTime(0, 0), QTimeZone::utc());
    const QList<QDateTime> starts = startsOf(everySecond, day, day.addDays(1), QTimeZone::utc());
    ASSERT_GE(starts.size(), 100);
    for (int second = 0; second < 100; ++second)
        EXPECT_EQ(starts[second], day.addSecs(second));
}

// A series starting after the asked days is passed over unexpanded, unless something brings
// its instances into them: an extra date before DTSTART, an override that moves later instances
// back.
TEST(IcsFileRecurrence, ASeriesStartingLaterShowsOnlyWhatIsMovedIntoTheAskedDays) {
    const QTimeZone berlin("Europe/Berlin");
    const QByteArray series = "DTSTART:20270110T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY\r\n";
    const QByteArray movedBack = "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:e\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20270117T090000Z\r\n"
                                 "DTSTART:20261224T090000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
    struct Case {
        const char* what;
        QByteArray file;
        QList<QDateTime> expected;
    };
    const QDateTime christmasEve(QDate(2026, 12, 24), QTime(10, 0), berlin);
    const Case cases[] = {
        {"the rule alone", calendarOf(eventOf(series)), {}},
        {"an extra date before DTSTART", calendarOf(eventOf(series + "RDATE:20261224T090000Z\r\n")), {christmasEve}},
        {"later instances moved back", calendarOf(eventOf(series) + movedBack), {christmasEve, christmasEve.addDays(7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(startsOf(c.file, at(QDate(2026, 12, 24), 0, 0, berlin), at(QDate(2027, 1, 1), 0, 0, berlin), berlin),
                  c.expected);
    }
}

// An event's range cancelled by another client leaves its series before the range alone.
TEST(IcsFileRecurrence, ARangeCancelledEndsTheSeriesThere) {
    QFile fixture(QStringLiteral(VELMORA_TEST_FIXTURES "/calendar/ranges/event-range-cancelled.ics"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QTimeZone zone("Europe/Berlin");
    const QList<QDateTime> starts =
        startsOf(fixture.readAll(), at(QDate(2026, 12, 19), 0, 0, zone), at(QDate(2026, 12, 27), 0, 0, zone), zone);
    EXPECT_EQ(starts, (QList<QDateTime>{at(QDate(2026, 12, 20), 10, 0, zone), at(QDate(2026, 12, 21), 10, 0, zone)}));
}
