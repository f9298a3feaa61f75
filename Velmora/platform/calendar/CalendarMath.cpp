/*
 * Turns calendar dates and wall-clock times into moments of a time zone. Functions that yield a
 * moment reduce their input to a date and milliseconds into that day, and atWall alone settles
 * what a change of the clocks does to it. Results carry the zone used, ready for the next call.
 */
#include "platform/calendar/CalendarMath.h"

#include <span>

namespace {

constexpr qint64 msPerDay = 86400000;

int offsetAt(const QTimeZone& zone, qint64 msSinceEpoch) {
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc()));
}

// What a wall-clock time that the clocks skip stands for.
enum class InGap { endOfGap, offsetBefore };

// The moment `ms` after the start of the wall-clock day `date` in the zone (UTC when the
// system names no valid zone). Offsets a day either side cover any change of the clocks.
std::optional<QDateTime> atWall(QDate date, qint64 ms, const QTimeZone& given, InGap inGap = InGap::endOfGap) {
    if (!date.isValid())
        return std::nullopt;
    const QTimeZone zone = given.isValid() ? given : QTimeZone::utc();
    // The wall-clock reading counted as if it were UTC; taking off the zone's offset gives the
    // real moment.
    const qint64 wall = QDateTime(date, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() + ms;
    const int before = offsetAt(zone, wall - msPerDay);
    const int after = offsetAt(zone, wall + msPerDay);
    std::optional<qint64> found;
    const int offsets[] = {before, after};
    // Most days see no change of the clocks: one offset to try.
    for (const int offset : std::span(offsets, before == after ? 1 : 2)) {
        const qint64 candidate = wall - qint64(offset) * 1000;
        // An offset counts only if in force at the moment it yields. When 03:00 at +2 falls back
        // to 02:00 at +1, 02:30 gives 00:30 and 01:30 UTC, both valid, and the earlier wins.
        if (offsetAt(zone, candidate) == offset && (!found || candidate < *found))
            found = candidate;
    }
    if (!found) {
        // With 02:00 at +1 jumping to 03:00 at +2, 02:30 fits neither offset; the old one gives
        // 01:30 UTC, shown as 03:30. The search below starts 1 ms later since it finds only
        // strictly earlier transitions, and 02:00 itself lands on the jump.
        const qint64 pastGap = wall - qint64(before) * 1000;
        if (inGap == InGap::offsetBefore)
            return QDateTime::fromMSecsSinceEpoch(pastGap, zone);
        // Skipped by the clocks: the moment they jump.
        const QTimeZone::OffsetData jump =
            zone.previousTransition(QDateTime::fromMSecsSinceEpoch(pastGap + 1, QTimeZone::utc()));
        found = jump.atUtc.isValid() ? jump.atUtc.toMSecsSinceEpoch() : pastGap;
    }
    return QDateTime::fromMSecsSinceEpoch(*found, zone);
}

qint64 msIntoDay(const QDateTime& moment) {
    return moment.time().msecsSinceStartOfDay();
}

}

namespace CalendarMath {

QDateTime startOfDay(const QDateTime& moment) {
    if (!moment.isValid())
        return {};
    return atWall(moment.date(), 0, moment.timeZone()).value_or(QDateTime());
}

std::optional<QDateTime> startOfDayAfter(const QDateTime& moment, int days) {
    if (!moment.isValid())
        return std::nullopt;
    return atWall(moment.date().addDays(days), 0, moment.timeZone());
}

std::optional<QDateTime> addDays(const QDateTime& moment, int days) {
    if (!moment.isValid())
        return std::nullopt;
    return atWall(moment.date().addDays(days), msIntoDay(moment), moment.timeZone());
}

std::optional<QDateTime> addYears(const QDateTime& moment, int years) {
    if (!moment.isValid())
        return std::nullopt;
    // 29 February becomes 28 February in a year without it.
    return atWall(moment.date().addYears(years), msIntoDay(moment), moment.timeZone());
}

std::optional<QDateTime> dayOf(int year, int month, int day, const QTimeZone& zone) {
    return atWall(QDate(year, month, day), 0, zone);
}

std::optional<QDateTime> atTime(const QDateTime& day, int hour, int minute) {
    if (!day.isValid())
        return std::nullopt;
    return atWall(day.date(), (qint64(hour) * 60 + minute) * 60000, day.timeZone());
}

std::optional<QDateTime> asWritten(QDate date, QTime time, const QTimeZone& zone) {
    // An invalid time would count as 0 ms and pass for midnight.
    if (!time.isValid())
        return std::nullopt;
    return atWall(date, time.msecsSinceStartOfDay(), zone, InGap::offsetBefore);
}

int year(const QDateTime& moment) {
    return moment.isValid() ? moment.date().year() : 0;
}

int weekday(const QDateTime& moment) {
    // Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1.
    return moment.isValid() ? moment.date().dayOfWeek() % 7 + 1 : 0;
}

}
