#include "platform/calendar/TodoInstances.h"

#include "platform/calendar/IcalTree.h"
#include "platform/calendar/WallClock.h"

#include <QHash>
#include <algorithm>
#include <functional>

using namespace IcalTree;
using namespace WallClock;

namespace {

using TodoInstances::Due;
using TodoInstances::Override;

// A time of the to-do as much later on its clock as the wall-clock seconds `shift`.
QDateTime shifted(const icaltimetype& time, const QString& tzid, qint64 shift, const TimeReader& reader) {
    return reader.moment(shift == 0 ? time : wallTime(wallSeconds(time) + shift, time), tzid);
}

// How far from DTSTART the to-do's first instance is: an extra date may come before it, and an
// excluded DTSTART moves it to the next instance.
qint64 shiftToFirstInstance(icalcomponent* todo, const TimeReader& reader) {
    if (!icalcomponent_get_first_property(todo, ICAL_RDATE_PROPERTY) &&
        !icalcomponent_get_first_property(todo, ICAL_EXDATE_PROPERTY))
        return 0;
    const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader);
    if (!series)
        return 0;
    return RecurrenceSet::firstInstance(todo, *series, reader).wall - wallSeconds(series->wall);
}

// The to-do's due for the instance as much later on its clock as `shift`.
std::optional<Due> dueShifted(icalcomponent* todo, const TimeReader& reader, qint64 shift) {
    if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_due(due);
        const QDateTime moment = icaltime_is_null_time(time) ? QDateTime() : shifted(time, tzidOf(due), shift, reader);
        return moment.isValid() ? std::optional(Due{moment, !time.is_date}) : std::nullopt;
    }
    icalproperty* start = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    icalproperty* duration = icalcomponent_get_first_property(todo, ICAL_DURATION_PROPERTY);
    if (!start || !duration)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_dtstart(start);
    const QDateTime from = icaltime_is_null_time(time) ? QDateTime() : shifted(time, tzidOf(start), shift, reader);
    if (!from.isValid())
        return std::nullopt;
    const icaldurationtype length = icalproperty_get_duration(duration);
    const bool hasTime = !time.is_date || length.hours != 0 || length.minutes != 0 || length.seconds != 0;
    return Due{reader.after(from, time, tzidOf(start), length), hasTime};
}

bool isClosed(icalcomponent* todo) {
    return icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
           icalcomponent_get_status(todo) == ICAL_STATUS_CANCELLED ||
           icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
}

// The overrides of a series by the instance they stand for, and the ranges among them.
struct ByInstance {
    QHash<qint64, const Override*> overrides;
    QList<const Override*> ranges;  // by the instance they start at
    QList<QDateTime> starts;        // every override's instance, in order

    explicit ByInstance(const QList<Override>& all) {
        for (const Override& override : all) {
            overrides.insert(override.replaces.toMSecsSinceEpoch(), &override);
            starts.append(override.replaces);
            if (override.range)
                ranges.append(&override);
        }
        std::sort(starts.begin(), starts.end());
        std::sort(ranges.begin(), ranges.end(),
                  [](const Override* a, const Override* b) { return a->replaces < b->replaces; });
    }
    const Override* at(const Instance& instance) const { return overrides.value(instance.start.toMSecsSinceEpoch()); }
    // The range in force at an instance: the latest that starts at or before it.
    const Override* rangeAt(const QDateTime& start) const {
        const Override* found = nullptr;
        for (const Override* range : ranges)
            if (range->replaces <= start)
                found = range;
        return found;
    }
    // Whether a closed range closes the instance: where it has no override of its own, or one
    // written before the range (of lower SEQUENCE).
    bool closedByRange(const Instance& instance) const {
        const Override* own = at(instance);
        const Override* range = rangeAt(instance.start);
        return range && range->closed && range != own && (!own || own->sequence < range->sequence);
    }
    bool closed(const Instance& instance) const {
        const Override* own = at(instance);
        return (own && own->closed) || closedByRange(instance);
    }
    // The first instance after `start` with an override: the first a closed range before it may not close.
    std::optional<QDateTime> overrideAfter(const QDateTime& start) const {
        const auto next = std::upper_bound(starts.begin(), starts.end(), start);
        return next == starts.end() ? std::nullopt : std::optional(*next);
    }
};

// The first instance from `from` on, in the order of the set, that `skip` does not pass over.
// Only instances with overrides are passed one by one: from one a closed range closes, the
// next that may be open is the next with an override of its own.
std::optional<Instance> firstFrom(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader,
                                  Instance from, const ByInstance& overrides,
                                  const std::function<bool(const Instance&)>& skip) {
    for (qsizetype passed = 0; skip(from); ++passed) {
        std::optional<QDateTime> after = from.start;
        if (overrides.closedByRange(from))
            if ((after = overrides.overrideAfter(from.start)))
                after = after->addMSecs(-1);
        const std::optional<RecurrenceSet::Next> next =
            after ? RecurrenceSet::nextAfter(todo, series, reader, *after) : std::nullopt;
        if (!next || passed > 2 * overrides.overrides.size())
            return std::nullopt;
        from = next->instance;
    }
    return from;
}

// Of two components for one instance, the later SEQUENCE stands, then the later DTSTAMP, then the
// later in the file.
bool supersedes(icalcomponent* later, icalcomponent* earlier) {
    const int sequence = icalcomponent_get_sequence(later);
    const int earlierSequence = icalcomponent_get_sequence(earlier);
    if (sequence != earlierSequence)
        return sequence > earlierSequence;
    return icaltime_compare(icalcomponent_get_dtstamp(later), icalcomponent_get_dtstamp(earlier)) >= 0;
}

bool dueBefore(const std::optional<Due>& a, const std::optional<Due>& b) {
    return a && b && a->moment < b->moment;
}

}

namespace TodoInstances {

std::optional<Due> dueOf(icalcomponent* todo, const TimeReader& reader) {
    return dueShifted(todo, reader, shiftToFirstInstance(todo, reader));
}

QHash<QString, QList<Override>> overridesOf(icalcomponent* root, const QTimeZone& zone) {
    QHash<QString, QList<Override>> found;
    // how many components of a UID override each instance so far
    QHash<QString, QHash<qint64, qsizetype>> seen;
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT)) {
        icalproperty* instance = icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY);
        if (!instance)
            continue;
        const TimeReader reader{calendar, zone};
        const icaltimetype time = icalproperty_get_recurrenceid(instance);
        const QDateTime start = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(instance));
        if (!start.isValid())
            continue;
        const QString uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        const Override override{todo,
                                start,
                                dueOf(todo, reader),
                                isClosed(todo),
                                appliesToLaterInstances(todo),
                                icalcomponent_get_sequence(todo),
                                seen[uid][start.toMSecsSinceEpoch()]++};
        QList<Override>& overrides = found[uid];
        const auto same = std::find_if(overrides.begin(), overrides.end(),
                                       [&](const Override& other) { return other.replaces == start; });
        if (same == overrides.end())
            overrides.append(override);
        else if (supersedes(todo, same->component))
            *same = override;
    }
    return found;
}

QList<Override> overridesOf(icalcomponent* root, const QString& uid, const QTimeZone& zone) {
    return overridesOf(root, zone).value(uid);
}

std::optional<Current> current(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader,
                               const QList<Override>& overrides) {
    const ByInstance byInstance(overrides);
    const Instance first = RecurrenceSet::firstInstance(todo, series, reader);
    const std::optional<Instance> lead = firstFrom(todo, series, reader, first, byInstance,
                                                   [&](const Instance& at) { return byInstance.closed(at); });
    if (!lead)
        return std::nullopt;
    const auto of = [&](const Instance& instance, bool isLead) {
        const Override* override = byInstance.at(instance);
        if (override)
            return Current{instance, override->due, override->component, isLead};
        return Current{instance, dueShifted(todo, reader, instance.wall - wallSeconds(series.wall)), nullptr, isLead};
    };
    Current found = of(*lead, true);
    // An overridden lead may be due after instances of its set that follow it.
    if (found.override)
        if (const std::optional<Instance> plain =
                firstFrom(todo, series, reader, *lead, byInstance,
                          [&](const Instance& at) { return byInstance.at(at) || byInstance.closed(at); }))
            if (const Current own = of(*plain, false); dueBefore(own.due, found.due))
                found = own;
    for (const Override& override : overrides)
        if (override.replaces > lead->start && !byInstance.closed(Instance{override.replaces, 0}) &&
            dueBefore(override.due, found.due))
            found = Current{Instance{override.replaces, 0}, override.due, override.component, false};
    return found;
}

bool startsClosed(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader,
                  const QList<Override>& overrides) {
    return ByInstance(overrides).closed(RecurrenceSet::firstInstance(todo, series, reader));
}

}
