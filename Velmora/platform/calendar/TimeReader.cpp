/*
 * Converts between times as a calendar file writes them and moments in the user's zone. Reading
 * tries the cases in order: a date, UTC, a floating time, a zone known by name, then a zone the
 * calendar defines itself. wallOf goes the other way, and after combines both to add a duration.
 */
#include "platform/calendar/TimeReader.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/calendar/WallClock.h"
#include "platform/calendar/ZoneNames.h"
#include "platform/calendar/ZoneRules.h"

#include <algorithm>
#include <optional>

using namespace ZoneNames;
using namespace WallClock;
using namespace ZoneRules;

QDateTime TimeReader::moment(icaltimetype time, const QString& tzid) const {
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid())
        return {};
    if (time.is_date)
        return CalendarMath::dayOf(time.year, time.month, time.day, zone).value_or(QDateTime());
    // A leap second, written as 60, is no valid QTime, so it is read as 59.
    const QTime clock(time.hour, time.minute, std::min(time.second, 59));
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, QTimeZone::utc()).toTimeZone(zone);
    if (tzid.isEmpty())
        return CalendarMath::asWritten(date, clock, zone).value_or(QDateTime());
    if (const std::optional<QTimeZone> named = namedZone(tzid))
        return CalendarMath::asWritten(date, clock, *named).value_or(QDateTime()).toTimeZone(zone);
    if (icaltimezone* own = ownZone(tzid))
        return QDateTime::fromSecsSinceEpoch(asWrittenIn(own, date, clock), zone);
    return {};
}

qint64 TimeReader::asWrittenIn(icaltimezone* own, QDate date, QTime clock) {
    // The wall time is counted as if it were UTC, so taking off the zone's offset gives the real
    // instant.
    const qint64 wall = QDateTime(date, clock, QTimeZone::utc()).toSecsSinceEpoch();
    const auto offsetAt = [own](qint64 utcSeconds) {
        icaltimetype utc = icaltime_from_timet_with_zone(time_t(utcSeconds), 0, icaltimezone_get_utc_timezone());
        int daylight = 0;
        return qint64(icaltimezone_get_utc_offset_of_utc_time(own, &utc, &daylight));
    };
    // A zone changes its clocks at most once within a day of a time.
    const qint64 before = offsetAt(wall - 86400);
    const qint64 after = offsetAt(wall + 86400);
    std::optional<qint64> earliest;
    // An offset counts only if it holds at the instant it leads to. When clocks go back from +2 to
    // +1, 02:30 fits both, and the earlier, 00:30 UTC, wins. When they go forward over 02:30,
    // neither fits and the offset before gives 01:30 UTC.
    for (const qint64 offset : {before, after})
        if (offsetAt(wall - offset) == offset)
            earliest = std::min(earliest.value_or(wall - offset), wall - offset);
    return earliest.value_or(wall - before);
}

icaltimetype TimeReader::wallOf(const QDateTime& moment, const icaltimetype& like, const QString& tzid) const {
    if (icaltime_is_utc(like))
        return wallAt(moment.toUTC(), like);
    if (like.is_date || tzid.isEmpty())
        return wallAt(moment.toTimeZone(zone), like);
    if (const std::optional<QTimeZone> named = namedZone(tzid))
        return wallAt(moment.toTimeZone(*named), like);
    icaltimezone* own = ownZone(tzid);
    const icaltimetype there = icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, own);
    // UTC only carries the clock fields here; it has no gaps that could shift them.
    return wallAt(QDateTime(QDate(there.year, there.month, there.day), QTime(there.hour, there.minute, there.second),
                            QTimeZone::utc()),
                  like);
}

QDateTime TimeReader::after(const QDateTime& start, const icaltimetype& like, const QString& tzid,
                            const icaldurationtype& duration) const {
    const int sign = duration.is_neg ? -1 : 1;
    icaltimetype wall = wallOf(start, like, tzid);
    // Days move the wall clock before hours are added as elapsed time: P1DT2H from 10:00 on the
    // eve of a one-hour spring change ends at 12:00, 25 hours later.
    icaltime_adjust(&wall, sign * int(duration.weeks * 7 + duration.days), 0, 0, 0);
    const qint64 seconds = qint64(duration.hours) * 3600 + qint64(duration.minutes) * 60 + duration.seconds;
    return moment(wall, tzid).addSecs(sign * seconds);
}

icaltimezone* TimeReader::ownZone(const QString& tzid) const {
    if (!root || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
        return nullptr;
    icaltimezone* own = icalcomponent_get_timezone(root, tzid.toUtf8().constData());
    // A zone that fails this check counts as undefined, so moment returns an invalid time.
    return own && hasPlainOffsets(own) ? own : nullptr;
}
