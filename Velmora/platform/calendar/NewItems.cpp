/*
 * Builds a calendar of one event or one to-do as a libical tree and gives it back as text. Both
 * public functions start from newCalendar and newItem, add the properties of their kind, hang the
 * item into the calendar and serialise it. Clock times are written in UTC, all-day events as bare
 * dates.
 */
#include "platform/calendar/NewItems.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/calendar/IcalTree.h"

using namespace IcalTree;

namespace {

icaltimetype utcTime(const QDateTime& moment) {
    return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

icaltimetype dateOf(const QDateTime& moment) {
    // The null date is already marked as a date without a clock. The day filled in is the one in
    // the zone the moment itself carries; nothing is converted.
    icaltimetype date = icaltime_null_date();
    date.year = moment.date().year();
    date.month = moment.date().month();
    date.day = moment.date().day();
    return date;
}

Component newCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Velmora//Velmora//EN"));
    return calendar;
}

// The item has no owner until it is added to a calendar, which then frees it with the rest of the
// tree.
icalcomponent* newItem(icalcomponent_kind kind, const QString& uid, const QString& title, const QDateTime& now) {
    icalcomponent* item = icalcomponent_new(kind);
    icalcomponent_add_property(item, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(item, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(item, icalproperty_new_summary(title.toUtf8().constData()));
    return item;
}

}

namespace NewItems {

QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now) {
    Component calendar = newCalendar();
    icalcomponent* event = newItem(ICAL_VEVENT_COMPONENT, uid, title, now);
    if (!location.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_location(location.toUtf8().constData()));
    if (allDay) {
        // DTEND is exclusive: an event on 3 March ends on 4 March. The end passed in is not used
        // for all-day events.
        const QDateTime nextDay = CalendarMath::addDays(start, 1).value_or(start.addDays(1));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateOf(start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(dateOf(nextDay)));
    } else {
        icalcomponent_add_property(event, icalproperty_new_dtstart(utcTime(start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(utcTime(end)));
    }
    icalcomponent_add_component(calendar.get(), event);
    return serialised(calendar.get());
}

QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now, const std::optional<QDateTime>& alarmAt) {
    Component calendar = newCalendar();
    icalcomponent* todo = newItem(ICAL_VTODO_COMPONENT, uid, title, now);
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    // Without a due there is no alarm either, even when alarmAt is given.
    if (due) {
        icalcomponent_add_property(todo, icalproperty_new_due(utcTime(*due)));
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(title.toUtf8().constData()));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        // A set time makes the trigger an absolute moment instead of an offset. With a due of
        // 10:00 and an alarmAt of 09:00 it is 09:00; without alarmAt it is 10:00.
        trigger.time = utcTime(alarmAt.value_or(*due));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(todo, alarm);
    }
    icalcomponent_add_component(calendar.get(), todo);
    return serialised(calendar.get());
}

}
