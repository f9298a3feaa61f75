/*
 * Reads one event component into the start, end and length its instances share, and works out
 * single instances from them. Reading settles which kind of length holds: whole days, a duration
 * with day parts, floating wall-clock seconds or exact milliseconds. An instance's end is worked
 * out by testing for these kinds in that order, so the optional fields act as the switch.
 */
#include "platform/calendar/EventFields.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/WallClock.h"

#include <algorithm>

using namespace IcalTree;
using namespace WallClock;

namespace {

// PT24H has neither weeks nor days and stays an exact length, unlike P1D.
bool hasDays(const icaldurationtype& duration) {
    return duration.weeks != 0 || duration.days != 0;
}

}

std::optional<EventFields> EventFields::read(icalcomponent* component, const TimeReader& reader) {
    icalproperty* startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!startProperty)
        return std::nullopt;
    EventFields fields;
    fields.wallStart = icalproperty_get_dtstart(startProperty);
    fields.tzid = tzidOf(startProperty);
    CalendarEvent& event = fields.event;
    event.id.uid = propertyText(component, ICAL_UID_PROPERTY).value_or(QString());
    event.title = propertyText(component, ICAL_SUMMARY_PROPERTY).value_or(QString());
    event.location = propertyText(component, ICAL_LOCATION_PROPERTY).value_or(QString());
    event.allDay = fields.wallStart.is_date;
    event.start = reader.moment(fields.wallStart, fields.tzid);
    if (!event.start.isValid())
        return std::nullopt;
    if (icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const icaltimetype wallEnd = icalproperty_get_dtend(endProperty);
        event.end = reader.moment(wallEnd, tzidOf(endProperty));
        if (!event.end.isValid())
            return std::nullopt;
        // Only where both ends are floating: 22:00 to 06:00 is 28800 seconds, even in a night with
        // a clock change.
        if (fields.floating() && !wallEnd.is_date && !icaltime_is_utc(wallEnd) && tzidOf(endProperty).isEmpty())
            fields.floatingSeconds = std::max<qint64>(0, wallSeconds(wallEnd) - wallSeconds(fields.wallStart));
    } else if (icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        // Unlike an unreadable DTEND, an invalid end from here does not refuse the event; the
        // fallbacks below replace it.
        const icaldurationtype length = icalproperty_get_duration(duration);
        event.end = reader.after(event.start, fields.wallStart, fields.tzid, length);
        if (!event.allDay && hasDays(length))
            fields.days = length;
    }
    if (event.allDay) {
        // The end day is exclusive: 16 to 18 December makes 2 days. No end, or one on the start
        // day, makes 1.
        const qint64 days = event.end.isValid() ? event.start.date().daysTo(event.end.date()) : 1;
        fields.lengthDays = int(std::max<qint64>(days, 1));
        event.end = CalendarMath::startOfDayAfter(event.start, fields.lengthDays).value_or(event.start);
    } else {
        // Keeps `lengthMs` from going negative; an event without a usable end has no length.
        if (!event.end.isValid() || event.end < event.start)
            event.end = event.start;
        fields.lengthMs = event.start.msecsTo(event.end);
    }
    return fields;
}

bool EventFields::overlaps(const CalendarEvent& event, const QDateTime& from, const QDateTime& to) {
    if (event.start >= to)
        return false;
    // With `from` at 10:00, an event from 9:00 to 10:00 is out, but one without length at 10:00 is
    // in.
    return event.end > from || (event.end == event.start && event.start >= from);
}

// Day and floating lengths are applied anew from this start, since a clock change may make them
// longer or shorter in real time. At the series' own start a floating event keeps the exact length
// read from the file.
CalendarEvent EventFields::occurrenceAt(const QDateTime& start, const TimeReader& reader) const {
    CalendarEvent occurrence = event;
    occurrence.start = start;
    if (event.allDay)
        occurrence.end = CalendarMath::startOfDayAfter(start, lengthDays).value_or(start);
    else if (days)
        occurrence.end = std::max(start, reader.after(start, wallStart, tzid, *days));
    else if (floatingSeconds && start != event.start)
        occurrence.end = std::max(
            start, reader.moment(wallTime(wallSeconds(reader.wallOf(start, wallStart, {})) + *floatingSeconds,
                                          wallStart),
                                 {}));
    else
        occurrence.end = start.addMSecs(lengthMs);
    return occurrence;
}

SeriesStart EventFields::series() const {
    return {wallStart, tzid, event.start, event.id.uid};
}

qint64 EventFields::longestMs() const {
    qint64 length = event.allDay ? qint64(lengthDays) * 86400000 : lengthMs;
    // Days that last as long as they do, or wall-clock lengths: one instance may be longer than the first.
    if (days || floatingSeconds)
        length += 86400000;
    // A P1D event whose first instance lasts 24 hours gives 48 here; too large a value only widens
    // the search.
    return length;
}
