#include "platform/calendar/TodoReader.h"

#include "platform/calendar/IcalTree.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"
#include "platform/calendar/WallClock.h"

#include <QHash>
#include <QSet>

using namespace IcalTree;
using namespace WallClock;

namespace {

struct Due {
    QDateTime moment;
    bool hasTime = false;
};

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

// A to-do's DUE, else its DTSTART and DURATION together, for its first instance.
std::optional<Due> dueOf(icalcomponent* todo, const TimeReader& reader) {
    const qint64 shift = shiftToFirstInstance(todo, reader);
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

// The due of each overridden instance, by the UID and the start of the instance it overrides.
QHash<QString, QHash<qint64, Due>> overriddenDues(icalcomponent* root, const QTimeZone& zone) {
    QHash<QString, QHash<qint64, Due>> found;
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT)) {
        icalproperty* instance = icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY);
        if (!isOverride(todo) || !instance)
            continue;
        const TimeReader reader{calendar, zone};
        const icaltimetype time = icalproperty_get_recurrenceid(instance);
        const QDateTime start = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(instance));
        if (const std::optional<Due> due = dueOf(todo, reader); due && start.isValid())
            found[propertyText(todo, ICAL_UID_PROPERTY).value_or(QString())].insert(start.toMSecsSinceEpoch(), *due);
    }
    return found;
}

// The due of the instance a repeating to-do stands for: its override's where it has one.
std::optional<Due> currentDue(icalcomponent* todo, const TimeReader& reader, const QHash<qint64, Due>& overridden) {
    if (!overridden.isEmpty())
        if (const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader)) {
            const qint64 first = RecurrenceSet::firstInstance(todo, *series, reader).start.toMSecsSinceEpoch();
            if (overridden.contains(first))
                return overridden.value(first);
        }
    return dueOf(todo, reader);
}

bool isCompleted(icalcomponent* todo) {
    return icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
           icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
}

}

namespace TodoReader {

QList<Reminder> openTodos(icalcomponent* root, const QTimeZone& zone) {
    QList<Reminder> found;
    QSet<QString> masters;
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT))
        if (!isOverride(todo))
            masters.insert(propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()));
    const QHash<QString, QHash<qint64, Due>> overridden = overriddenDues(root, zone);
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT)) {
        const TimeReader reader{calendar, zone};
        // An overridden instance is one of its series' instances, listed and checked off with it.
        if (isCompleted(todo) || icalcomponent_get_status(todo) == ICAL_STATUS_CANCELLED ||
            (isOverride(todo) && masters.contains(propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()))))
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        if (const std::optional<Due> due = currentDue(todo, reader, overridden.value(reminder.id.uid))) {
            reminder.due = due->moment;
            reminder.dueHasTime = due->hasTime;
        }
        found.append(reminder);
    }
    return found;
}

QList<Reminder> completedTodos(icalcomponent* root) {
    QList<Reminder> found;
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT)) {
        if (!isCompleted(todo))
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        found.append(reminder);
    }
    return found;
}

}
