#include "platform/calendar/CalendarMath.h"

#include "support/QtPrinters.h"
#include "support/UserZone.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

}

// Zones whose rules changed after the zone data ICU 72 carries (2022e).
TEST(CalendarMath, DaysBeginByTheSystemsZoneDataInZonesThatChangedLately) {
    struct Case {
        const char* zone;
        QDate day;
        QDateTime midnight;
    };
    const Case cases[] = {
        {"Asia/Almaty", QDate(2026, 12, 16), utc(2026, 12, 15, 19)},       // UTC+5 since March 2024
        {"America/Mexico_City", QDate(2026, 7, 15), utc(2026, 7, 15, 6)},  // no summer time since October 2022
        {"Africa/Cairo", QDate(2026, 7, 15), utc(2026, 7, 14, 21)},        // summer time again since 2023
        {"America/Nuuk", QDate(2026, 1, 15), utc(2026, 1, 15, 2)},         // UTC-2 since October 2023
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        const QDateTime lateEvening(c.day, QTime(23, 30), zone);
        const QDateTime midnight = CalendarMath::startOfDay(lateEvening);
        EXPECT_EQ(midnight, c.midnight);
        EXPECT_EQ(CalendarMath::dayOf(c.day.year(), c.day.month(), c.day.day(), zone), c.midnight);
        EXPECT_EQ(CalendarMath::addDays(midnight, 1), c.midnight.addSecs(86400));
        EXPECT_EQ(CalendarMath::atTime(midnight, 23, 30), lateEvening);
    }
}

TEST(CalendarMath, TheUsersZoneUnderTzIsReadFromTheSystemsData) {
    const UserZone almaty("Asia/Almaty");
    const QDateTime lateEvening(QDate(2026, 12, 16), QTime(23, 30));

    EXPECT_EQ(CalendarMath::startOfDay(lateEvening), utc(2026, 12, 15, 19));
    EXPECT_EQ(CalendarMath::addDays(CalendarMath::startOfDay(lateEvening), 1), utc(2026, 12, 16, 19));
}

// Wall-clock times across changes of the clocks in Berlin: 29 March 2026 skips 02:00–03:00,
// 25 October 2026 passes 02:00–03:00 twice.
TEST(CalendarMath, WallClockTimesAcrossChangesOfTheClocks) {
    const QTimeZone berlin("Europe/Berlin");
    const auto at = [&](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
    };
    EXPECT_EQ(CalendarMath::addDays(at(3, 28, 10), 1), utc(2026, 3, 29, 8));
    EXPECT_EQ(CalendarMath::addDays(at(3, 28, 2, 30), 1), utc(2026, 3, 29, 1));
    EXPECT_EQ(CalendarMath::atTime(at(10, 25, 12), 2, 30), utc(2026, 10, 25, 0, 30));
    EXPECT_EQ(CalendarMath::addDays(at(10, 24, 10), 1), utc(2026, 10, 25, 9));
    EXPECT_EQ(CalendarMath::addYears(QDateTime(QDate(2028, 2, 29), QTime(9, 0), berlin), 1), utc(2029, 2, 28, 8));
    EXPECT_EQ(CalendarMath::dayOf(2026, 11, 30, berlin), utc(2026, 11, 29, 23));
    EXPECT_EQ(CalendarMath::dayOf(2026, 11, 31, berlin), std::nullopt);
    EXPECT_EQ(CalendarMath::dayOf(2100, 2, 29, berlin), std::nullopt);
    EXPECT_EQ(CalendarMath::dayOf(2028, 2, 29, berlin), utc(2028, 2, 28, 23));
}

// Some zones skip midnight when summer time starts: such a day begins at 01:00 and ends where
// the next day begins, at its midnight.
TEST(CalendarMath, ADayEndsWhereTheNextBeginsWhateverHourEachBeginsAt) {
    struct Case {
        const char* zone;
        QDate day;
        QDateTime start;
        QDateTime nextStart;
    };
    const Case cases[] = {
        {"Africa/Cairo", QDate(2027, 4, 30), utc(2027, 4, 29, 22), utc(2027, 4, 30, 21)},
        {"America/Santiago", QDate(2027, 9, 5), utc(2027, 9, 5, 4), utc(2027, 9, 6, 3)},
        {"Asia/Beirut", QDate(2026, 3, 29), utc(2026, 3, 28, 22), utc(2026, 3, 29, 21)},
        {"America/Havana", QDate(2026, 3, 8), utc(2026, 3, 8, 5), utc(2026, 3, 9, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        const QDateTime noon(c.day, QTime(12, 0), zone);
        EXPECT_EQ(CalendarMath::startOfDay(noon), c.start);
        EXPECT_EQ(CalendarMath::startOfDayAfter(noon, 1), c.nextStart);
        EXPECT_EQ(CalendarMath::startOfDayAfter(CalendarMath::startOfDay(noon), 1), c.nextStart);
        EXPECT_EQ(CalendarMath::startOfDayAfter(c.nextStart.toTimeZone(zone), -1), c.start);
    }
}

// A calendar file's time in a gap is read with the offset before it; one the clocks pass twice
// is the earlier.
TEST(CalendarMath, WrittenTimesInAGapTakeTheOffsetBeforeIt) {
    struct Case {
        const char* zone;
        QDate day;
        QTime time;
        QDateTime expected;
    };
    const Case cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 30), utc(2026, 3, 29, 1, 30)},
        {"Europe/Berlin", QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 0, 30)},
        {"Europe/Berlin", QDate(2026, 7, 1), QTime(2, 30), utc(2026, 7, 1, 0, 30)},
        {"Africa/Cairo", QDate(2027, 4, 30), QTime(0, 30), utc(2027, 4, 29, 22, 30)},
        {"America/Santiago", QDate(2027, 9, 5), QTime(0, 15), utc(2027, 9, 5, 4, 15)},
        {"America/Nuuk", QDate(2026, 3, 28), QTime(23, 30), utc(2026, 3, 29, 1, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(CalendarMath::asWritten(c.day, c.time, QTimeZone(c.zone)), c.expected);
    }
}
