/*
 * Moves the later instances of a series by what a THISANDFUTURE override changed: measure must set
 * the shift before instead adds it, and at picks the override.
 */
#include "platform/calendar/LaterOverride.h"

#include "platform/calendar/WallClock.h"

using namespace WallClock;

void LaterOverride::measure(const SeriesStart& series, const TimeReader& reader) {
    // From 09:00 to 10:30 gives 5400, and instead turns a later 09:00 into 10:30.
    shift = RecurrenceSet::wallOnSeriesClock(fields.wallStart, fields.tzid, fields.event.start, series, reader) -
            RecurrenceSet::wallOnSeriesClock(replacesWall, replacesTzid, replaces, series, reader);
}

CalendarEvent LaterOverride::instead(const Instance& instance, const SeriesStart& series,
                                     const TimeReader& reader) const {
    const icaltimetype wall = wallTime(instance.wall + shift, series.wall);
    return fields.occurrenceAt(reader.moment(wall, series.tzid), reader);
}

const LaterOverride* LaterOverride::at(const QList<LaterOverride>& laters, const QDateTime& start) {
    const LaterOverride* found = nullptr;
    // Strictly before, so the instance an override itself replaces is not matched.
    for (const LaterOverride& later : laters)
        if (later.replaces < start && (!found || later.replaces > found->replaces))
            found = &later;
    return found;
}
