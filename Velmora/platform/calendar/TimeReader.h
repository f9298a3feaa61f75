#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <libical/ical.h>

// A time of a file as a moment in the user's zone; an invalid moment when it names a zone
// that is neither known nor defined (usably) in its own calendar: a guess would show it hours off.
struct TimeReader {
    icalcomponent* root;  // the calendar whose VTIMEZONEs the times may name
    QTimeZone zone;       // the user's

    QDateTime moment(icaltimetype time, const QString& tzid) const;
    // The moment's wall-clock time where `like` is written: its zone, or the user's for
    // floating times and dates.
    icaltimetype wallOf(const QDateTime& moment, const icaltimetype& like, const QString& tzid) const;
    // The end a duration gives from a start written like `like`: its weeks and days are
    // calendar days where the start is written, the rest is time.
    QDateTime after(const QDateTime& start, const icaltimetype& like, const QString& tzid,
                    const icaldurationtype& duration) const;

private:
    icaltimezone* ownZone(const QString& tzid) const;
    // Seconds since the epoch of a wall-clock time in a file's own zone, read as times in the
    // system's zones are: one a gap skips with the offset before the gap, one passed twice the earlier.
    static qint64 asWrittenIn(icaltimezone* own, QDate date, QTime clock);
};
