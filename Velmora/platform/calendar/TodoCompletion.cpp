#include "platform/calendar/TodoCompletion.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/ItemEditor.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/TimeReader.h"
#include "platform/calendar/WallClock.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace ContentLines;
using namespace IcalTree;
using namespace ItemEditor;
using namespace WallClock;

namespace {

// The instance a repeating to-do stands for: its DTSTART, else its DUE.
std::optional<SeriesStart> presentOf(icalcomponent* todo, const TimeReader& reader) {
    icalproperty* base = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    if (!base)
        base = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!base)
        return std::nullopt;
    SeriesStart present;
    present.wall = icalvalue_get_datetime(icalproperty_get_value(base));
    present.tzid = tzidOf(base);
    present.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
    present.moment = icaltime_is_null_time(present.wall) ? QDateTime() : reader.moment(present.wall, present.tzid);
    return present.moment.isValid() ? std::optional(present) : std::nullopt;
}

QByteArray withCount(const QByteArray& ruleLine, int count) {
    static const QRegularExpression number(u"(?<=[:;]COUNT=)\\d+"_s, QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(ruleLine).replace(number, QString::number(count)).toUtf8();
}

// A repeating to-do checked off moves on to the next instance of its recurrence set and stays
// open: its DTSTART and DUE as much later on their clocks as that instance is. Nothing when it
// does not repeat or has no further instance.
std::optional<QByteArray> movedOn(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    const Component root = parse(bytes);
    for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
        if (isOverride(todo) || propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        const TimeReader reader{calendar, now.timeZone()};
        const std::optional<SeriesStart> present = presentOf(todo, reader);
        if (!present || (!icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY) &&
                         !icalcomponent_get_first_property(todo, ICAL_RDATE_PROPERTY)))
            return std::nullopt;
        const std::optional<RecurrenceSet::Next> next =
            RecurrenceSet::nextAfter(todo, *present, reader, present->moment);
        if (!next)
            return std::nullopt;
        const qint64 shift = next->instance.wall - wallSeconds(present->wall);
        const QHash<QByteArray, QByteArray> own = ownProperties(bytes, "VTODO", uid);
        QList<QPair<QByteArray, QByteArray>> changes;
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY}) {
            icalproperty* property = icalcomponent_get_first_property(todo, kind);
            const QByteArray name = icalproperty_kind_to_string(kind);
            if (!property || !own.contains(name))
                continue;
            const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
            changes.append({name, withValue(own.value(name), timeText(wallTime(wallSeconds(time) + shift, time)))});
        }
        if (next->countLeft && own.contains("RRULE"))
            changes.append({"RRULE", withCount(own.value("RRULE"), *next->countLeft)});
        return changed(bytes, "VTODO", uid, changes, now, true);
    }
    return std::nullopt;
}

}

namespace TodoCompletion {

std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    if (std::optional<QByteArray> next = movedOn(bytes, uid, now))
        return next;
    return changed(bytes, "VTODO", uid,
                   {{"STATUS", "STATUS:COMPLETED"},
                    {"COMPLETED", "COMPLETED:" + utcStamp(now)},
                    {"PERCENT-COMPLETE", "PERCENT-COMPLETE:100"}},
                   now, false);
}

}
