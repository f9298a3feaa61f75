#pragma once

#include <QDateTime>
#include <libical/ical.h>

// Wall-clock times of a calendar file: what a clock shows, apart from any zone.
namespace WallClock {

// `like`'s kind of time (date or date-time, zone) at the moment's wall-clock time.
icaltimetype wallAt(const QDateTime& moment, const icaltimetype& like);
// A wall-clock time as seconds, counted as if it were UTC: differences are wall-clock time.
qint64 wallSeconds(const icaltimetype& time);
// `like`'s kind of time at those wall seconds.
icaltimetype wallTime(qint64 seconds, const icaltimetype& like);
// `time`'s time of day on `day`'s date.
icaltimetype onDayOf(icaltimetype time, const icaltimetype& day);
// A floating time at the moment's wall-clock time.
icaltimetype floatingWall(const QDateTime& moment);
}
