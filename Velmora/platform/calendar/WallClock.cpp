/*
 * Copies date and time fields between QDateTime and libical's times without converting any zone.
 * wallSeconds and wallTime undo each other because both count in UTC, which has no clock changes
 * to skip or repeat an hour.
 */
#include "platform/calendar/WallClock.h"

#include <QTimeZone>
#include <algorithm>


namespace WallClock {

icaltimetype wallAt(const QDateTime& moment, const icaltimetype& like) {
    icaltimetype time = like;
    time.year = moment.date().year();
    time.month = moment.date().month();
    time.day = moment.date().day();
    // A date keeps its time fields at zero, whatever the moment's time of day.
    time.hour = like.is_date ? 0 : moment.time().hour();
    time.minute = like.is_date ? 0 : moment.time().minute();
    time.second = like.is_date ? 0 : moment.time().second();
    return time;
}

qint64 wallSeconds(const icaltimetype& time) {
    // QTime takes no second 60, so a leap second counts as 59.
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, std::min(time.second, 59)),
                     QTimeZone::utc())
        .toSecsSinceEpoch();
}

icaltimetype wallTime(qint64 seconds, const icaltimetype& like) {
    return wallAt(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()), like);
}

icaltimetype onDayOf(icaltimetype time, const icaltimetype& day) {
    time.year = day.year;
    time.month = day.month;
    time.day = day.day;
    return time;
}

icaltimetype floatingWall(const QDateTime& moment) {
    icaltimetype time = icaltime_null_time();
    return wallAt(moment, time);
}

}
