/*
 * Turns the to-dos of a parsed calendar into reminders, one list of those still open and one of
 * those completed. The open list needs the whole file before its main loop: which UIDs have a
 * series component, and which overrides belong to each UID. Each remaining to-do then gets the due
 * of the instance it stands for. The completed list goes by each component alone and reads no
 * times.
 */
#include "platform/calendar/TodoReader.h"

#include "platform/calendar/IcalTree.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"
#include "platform/calendar/TodoInstances.h"

#include <QHash>
#include <QSet>

using namespace IcalTree;

namespace {

using TodoInstances::Due;

// A COMPLETED property is enough whatever STATUS says. Cancelled to-dos do not count, so they stay
// out of both lists.
bool isCompleted(icalcomponent* todo) {
    return icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
           icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
}

// The due of the instance a to-do stands for; nothing at all when none of its instances is open.
std::optional<std::optional<Due>> openDue(icalcomponent* todo, const QList<TodoInstances::Override>& overrides,
                                          const TimeReader& reader) {
    // An override without its series component in the file skips this and is read by its own due.
    if (!overrides.isEmpty() && !isOverride(todo))
        if (const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader)) {
            // The instance due first wins: with the first one moved by its override to Friday and
            // the next due Wednesday, this gives Wednesday.
            const std::optional<TodoInstances::Current> current =
                TodoInstances::current(todo, *series, reader, overrides);
            return current ? std::optional(current->due) : std::nullopt;
        }
    return TodoInstances::dueOf(todo, reader);
}

}

namespace TodoReader {

QList<Reminder> openTodos(icalcomponent* root, const QTimeZone& zone) {
    QList<Reminder> found;
    QSet<QString> masters;
    // Collected in a pass of its own because an override may come before its series in the file.
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT))
        if (!isOverride(todo))
            masters.insert(propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()));
    const QHash<QString, QList<TodoInstances::Override>> overrides = TodoInstances::overridesOf(root, zone);
    for (const auto& [todo, calendar] : componentsOf(root, ICAL_VTODO_COMPONENT)) {
        const TimeReader reader{calendar, zone};
        // An overridden instance is one of its series' instances, listed and checked off with it.
        if (isCompleted(todo) || isCancelled(todo) ||
            (isOverride(todo) && masters.contains(propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()))))
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        const std::optional<std::optional<Due>> due = openDue(todo, overrides.value(reminder.id.uid), reader);
        if (!due)
            continue;
        if (*due) {
            reminder.due = (*due)->moment;
            reminder.dueHasTime = (*due)->hasTime;
        }
        found.append(reminder);
    }
    return found;
}

// Overrides are not filtered out here: a series with two completed overrides adds two reminders
// with the same UID.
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
