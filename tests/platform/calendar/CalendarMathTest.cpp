#include "platform/calendar/CalendarMath.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <optional>
#include <time.h>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The process's zone set through TZ for the life of the object.
class UserZone {
public:
    explicit UserZone(const char* zone) {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~UserZone() {
        m_previous ? qputenv("TZ", *m_previous) : qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> m_previous;
};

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
    EXPECT_EQ(CalendarMath::dayOf(2026, 11, 31, berlin), utc(2026, 11, 30, 23));
}
