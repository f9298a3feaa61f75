#pragma once

#include "platform/calendar/CalendarItems.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"

#include <QString>
#include <libical/ical.h>
#include <optional>

// What an event (or an overridden instance) says about its times, titles and length.
struct EventFields {
    CalendarEvent event;
    icaltimetype wallStart = icaltime_null_time();
    QString tzid;
    qint64 lengthMs = 0;   // timed events
    int lengthDays = 1;    // all-day events
    // A timed event's DURATION with whole days, which last as long as those days do.
    std::optional<icaldurationtype> days;
    // Floating start and end belong to no zone: every instance lasts this much wall-clock time.
    std::optional<qint64> floatingSeconds;

    // Nothing when the event has no start or a time of it cannot be read.
    static std::optional<EventFields> read(icalcomponent* component, const TimeReader& reader);
    static bool overlaps(const CalendarEvent& event, const QDateTime& from, const QDateTime& to);

    bool floating() const { return !wallStart.is_date && !icaltime_is_utc(wallStart) && tzid.isEmpty(); }
    SeriesStart series() const;
    // The most any instance may last.
    qint64 longestMs() const;
    // The instance starting then, with its length.
    CalendarEvent occurrenceAt(const QDateTime& start, const TimeReader& reader) const;
};
