/*
 * Finds the occurrences of a file's events within a time window, and looks up single events by
 * UID. The window search drops superseded overrides, gathers by UID what the others replace or
 * shift, expands each master against those lists and finally adds the overrides as events of their
 * own. Masters come after the gathering because an override may stand anywhere in the file. Cheap
 * tests on wall-clock times spare far events the full reading, and an event that cannot be read is
 * counted without ending the search.
 */
#include "platform/calendar/EventOccurrences.h"

#include "platform/calendar/EventFields.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/LaterOverride.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/WallClock.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdlib>

using namespace IcalTree;
using namespace RecurrenceSet;
using namespace WallClock;

namespace {

// An override's RECURRENCE-ID as written and as read.
struct RecurrenceID {
    // Kept beside the moment because it still tells a DATE from a DATE-TIME.
    icaltimetype written;
    QString tzid;
    QDateTime moment;
};

std::optional<RecurrenceID> recurrenceID(icalcomponent* component, const TimeReader& reader) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    // A time that cannot be read still gives a result, with an invalid moment.
    return RecurrenceID{time, tzidOf(property), reader.moment(time, tzidOf(property))};
}

// A single event far from [from, to) is passed over before its times are read in their
// zones: by the wall-clock times it writes, whatever zone libical has put on them.
bool farOutside(icalcomponent* event, const QDateTime& from, const QDateTime& to) {
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    // Repeating events are kept, as their other instances may lie far from DTSTART.
    if (!startProperty || icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
        icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY))
        return false;
    icaltimetype start = icalproperty_get_dtstart(startProperty);
    // Without a zone the comparisons below take the times as written.
    start.zone = nullptr;
    icaltimetype end = start;
    if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
        end = icalproperty_get_dtend(endProperty);
    else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        end = icaltime_add(start, icalproperty_get_duration(duration));
    end.zone = nullptr;
    if (icaltime_is_null_time(start) || icaltime_is_null_time(end))
        return false;
    // An end before the start is read as the start, as the event's fields read it.
    if (icaltime_compare(end, start) < 0)
        end = start;
    // An all-day event without DTEND lasts until the next midnight. Where there is a DTEND,
    // already exclusive, the extra day merely widens the range.
    if (end.is_date)
        icaltime_adjust(&end, 1, 0, 0, 0);
    // Three days are more than the offsets of two zones can differ, so nothing near the window is
    // lost. With `from` at the start of 16 December, an event that ended on the 12th is passed
    // over, while one that ended on the 14th is read in full.
    return icaltime_compare(end, floatingWall(from.addDays(-3))) < 0 ||
           icaltime_compare(start, floatingWall(to.addDays(3))) > 0;
}

// A series whose DTSTART lies far after [from, to) has no instance in it: its rule gives none
// before DTSTART. Extra dates may lie anywhere, and an override of later instances may move
// them back.
bool startsFarAfter(icalcomponent* master, bool movedLater, const QDateTime& to) {
    icalproperty* startProperty = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    if (movedLater || !startProperty || icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY))
        return false;
    icaltimetype start = icalproperty_get_dtstart(startProperty);
    start.zone = nullptr;
    // A start long before the window proves nothing about a rule's later instances, so only the
    // far side is tested.
    return !icaltime_is_null_time(start) && icaltime_compare(start, floatingWall(to.addDays(3))) > 0;
}

// Which overrides of one instance (the same UID and RECURRENCE-ID) stands: the highest
// SEQUENCE, then the latest DTSTAMP, then the last in the file. The others are superseded.
QSet<icalcomponent*> supersededOverrides(const QList<Placed>& events, const QTimeZone& zone) {
    struct Standing {
        icalcomponent* component;
        int sequence;
        icaltimetype stamp;
    };
    QHash<QPair<QString, qint64>, Standing> standing;
    QSet<icalcomponent*> superseded;
    for (const auto& [instance, calendar] : events) {
        if (!isOverride(instance))
            continue;
        const std::optional<RecurrenceID> id = recurrenceID(instance, TimeReader{calendar, zone});
        // An override without a readable RECURRENCE-ID neither supersedes another nor is
        // superseded.
        if (!id || !id->moment.isValid())
            continue;
        // The key holds the instant, so 10:00 at UTC+1 and 09:00 UTC name the same instance.
        const QPair key{propertyText(instance, ICAL_UID_PROPERTY).value_or(QString()), id->moment.toMSecsSinceEpoch()};
        const Standing candidate{instance, icalcomponent_get_sequence(instance), icalcomponent_get_dtstamp(instance)};
        const auto known = standing.constFind(key);
        if (known == standing.cend()) {
            standing.insert(key, candidate);
            continue;
        }
        // Sequence 2 stamped on Monday beats sequence 1 stamped on Tuesday. With both equal, `>=`
        // lets the one met later win.
        const bool later = candidate.sequence != known->sequence
                               ? candidate.sequence > known->sequence
                               : icaltime_compare(candidate.stamp, known->stamp) >= 0;
        // The loser of each comparison goes into the set at once, so one override per key stays
        // out of it.
        superseded.insert(later ? known->component : instance);
        if (later)
            standing.insert(key, candidate);
    }
    return superseded;
}

bool bringsBack(const QList<LaterOverride>& laters) {
    return std::any_of(laters.begin(), laters.end(), [](const LaterOverride& later) { return !later.cancelled; });
}

// A cancelled master shows only the instances a later override brings back to life.
QList<CalendarEvent> seriesOccurrences(icalcomponent* master, const EventFields& fields,
                                       const QList<QPair<bool, QDateTime>>& replaced, QList<LaterOverride> laters,
                                       const TimeReader& reader, const QDateTime& from, const QDateTime& to) {
    QList<CalendarEvent> found;
    const SeriesStart series = fields.series();
    const bool cancelled = isCancelled(master);
    // Instances that overrides move come into the window from as far away as they move.
    qint64 moves = 0;
    // `laters` is this call's own copy, and `measure` must run before `shift` is read. If an
    // override moves instances from the 14th to the 16th, asking for the 16th must search from the
    // 14th; the absolute value widens both sides, whichever way it moves.
    for (LaterOverride& later : laters) {
        later.measure(series, reader);
        moves = std::max(moves, std::abs(later.shift));
    }
    const Window window(series, fields.longestMs(), from.addSecs(-moves), to.addSecs(moves));
    SetMembers excluded;
    // Instances with an override of their own are left out like excluded dates, because the caller
    // adds those overrides itself. Without this they would show twice.
    for (const auto& [dateOnly, moment] : excludedTimes(master, series, reader, window) + replaced)
        excluded.add(moment, dateOnly);
    const Starts starts = RecurrenceSet::starts(master, series, reader, window);
    for (const Instance& instance : starts.instances) {
        if (isMember(excluded, instance.start, series, reader))
            continue;
        CalendarEvent occurrence = fields.occurrenceAt(instance.start, reader);
        // An end listed for this very start outranks the length of the series.
        occurrence.end = starts.periodEnds.value(instance.start.toMSecsSinceEpoch(), occurrence.end);
        const LaterOverride* later = LaterOverride::at(laters, instance.start);
        // Where a later override applies, it alone decides: a live one shows its instance in a
        // cancelled series, a cancelled one hides it in a live series.
        if (later ? later->cancelled : cancelled)
            continue;
        if (later)
            occurrence = later->instead(instance, series, reader);
        // The search ran on the widened window and the instance may have moved, so the asked
        // window is tested last.
        if (EventFields::overlaps(occurrence, from, to))
            found.append(occurrence);
    }
    return found;
}

}

namespace EventOccurrences {

IcsFile::Occurrences occurrences(icalcomponent* root, const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    IcsFile::Occurrences found;
    QList<Placed> events = componentsOf(root, ICAL_VEVENT_COMPONENT);
    // Must come before the gathering, so that a superseded override neither replaces, shifts nor
    // shows anything.
    const QSet<icalcomponent*> superseded = supersededOverrides(events, zone);
    events.removeIf([&](const Placed& placed) { return superseded.contains(placed.component); });
    QHash<QString, QList<QPair<bool, QDateTime>>> replaced;
    QHash<QString, QList<LaterOverride>> laters;
    for (const auto& [instance, calendar] : events) {
        if (!isOverride(instance))
            continue;
        const TimeReader reader{calendar, zone};
        const auto id = recurrenceID(instance, reader);
        if (!id)
            continue;
        const QString uid = propertyText(instance, ICAL_UID_PROPERTY).value_or(QString());
        // Cancelled overrides are entered too. As the last loop does not add them, this is how a
        // single cancelled instance disappears.
        replaced[uid].append({bool(id->written.is_date), id->moment});
        // An override whose fields cannot be read is left to the last loop, so it is not counted
        // twice.
        if (appliesToLaterInstances(instance) && id->moment.isValid())
            if (const std::optional<EventFields> fields = EventFields::read(instance, reader))
                laters[uid].append({id->moment, id->written, id->tzid, *fields, isCancelled(instance)});
    }
    for (const auto& [master, calendar] : events) {
        const QString uid = propertyText(master, ICAL_UID_PROPERTY).value_or(QString());
        if (isOverride(master) || (isCancelled(master) && !bringsBack(laters.value(uid))) ||
            farOutside(master, from, to) || startsFarAfter(master, laters.contains(uid), to))
            continue;
        const TimeReader reader{calendar, zone};
        const std::optional<EventFields> fields = EventFields::read(master, reader);
        if (!fields) {
            // Events passed over above never get here, so the count leaves out unreadable ones
            // that are plainly far away.
            ++found.unreadable;
            continue;
        }
        found.events += seriesOccurrences(master, *fields, replaced.value(uid), laters.value(uid), reader, from, to);
    }
    // Overrides are judged by their own times, not by the instance they replace: one moved from
    // the 10th to the 16th appears when the 16th is asked for, even if its master was passed over.
    for (const auto& [instance, calendar] : events) {
        if (!isOverride(instance) || isCancelled(instance) || farOutside(instance, from, to))
            continue;
        const std::optional<EventFields> fields = EventFields::read(instance, TimeReader{calendar, zone});
        if (!fields)
            ++found.unreadable;
        else if (EventFields::overlaps(fields->event, from, to))
            found.events.append(fields->event);
    }
    return found;
}

std::optional<CalendarEvent> event(icalcomponent* root, const QString& uid, const QTimeZone& zone) {
    // For a series this gives the times of its first instance, since overrides are skipped.
    // Neither a window nor a cancelled status is considered, and when a match cannot be read the
    // search goes on to the next component with that UID.
    for (const auto& [component, calendar] : componentsOf(root, ICAL_VEVENT_COMPONENT)) {
        if (isOverride(component) || propertyText(component, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        if (const std::optional<EventFields> fields = EventFields::read(component, TimeReader{calendar, zone}))
            return fields->event;
    }
    return std::nullopt;
}

}
