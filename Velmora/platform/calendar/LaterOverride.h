#pragma once

#include "platform/calendar/EventFields.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"

#include <QDateTime>
#include <QList>

// An override of an instance and every later one (RANGE=THISANDFUTURE), up to the next such
// override: they start as much later on the series' clock as it does, from the times the
// series writes for them, and take its title, place, length and status.
struct LaterOverride {
    QDateTime replaces;       // the instance it overrides, as the series gives it
    icaltimetype replacesWall;  // its RECURRENCE-ID as written
    QString replacesTzid;
    EventFields fields;
    bool cancelled = false;
    qint64 shift = 0;  // wall-clock seconds, on the series' clock

    void measure(const SeriesStart& series, const TimeReader& reader);
    CalendarEvent instead(const Instance& instance, const SeriesStart& series, const TimeReader& reader) const;

    // The override in force at an instance of the series: the latest before it.
    static const LaterOverride* at(const QList<LaterOverride>& laters, const QDateTime& start);
};
