#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <optional>

// Calendar arithmetic in the zone a moment carries (the user's zone), with the system's
// zone data (ICU's own copy lags behind zones that changed their rules): whole calendar
// days and years, and wall-clock times that a daylight-saving gap skips moved to the end of
// the gap; a time the clocks pass twice is the earlier. Nothing means the date could not be
// formed.
namespace CalendarMath {
QDateTime startOfDay(const QDateTime& moment);
// The start of the day `days` after the moment's day: a day ends where the next begins,
// whatever hour each begins at (some zones skip midnight).
std::optional<QDateTime> startOfDayAfter(const QDateTime& moment, int days);
// The same wall-clock time `days` later.
std::optional<QDateTime> addDays(const QDateTime& moment, int days);
std::optional<QDateTime> addYears(const QDateTime& moment, int years);
// The start of that day; nothing for a day the month does not have (31 April, 29 February 2027).
std::optional<QDateTime> dayOf(int year, int month, int day, const QTimeZone& zone);
// hour:minute:00 on the day of `day`.
std::optional<QDateTime> atTime(const QDateTime& day, int hour, int minute);
// A wall-clock time as a calendar file means it: one a gap skips is read with the offset
// before the gap (02:30 in a gap from 02:00 to 03:00 is 03:30), one passed twice the earlier.
std::optional<QDateTime> asWritten(QDate date, QTime time, const QTimeZone& zone);
int year(const QDateTime& moment);
// Sunday = 1 … Saturday = 7.
int weekday(const QDateTime& moment);
}
