#include "platform/calendar/IcsFile.h"

#include "platform/calendar/CalendarMath.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <libical/ical.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough for a daily event over several decades; a rule that never ends stops here.
constexpr int maxOccurrences = 40000;

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

Component parse(const QByteArray& bytes) {
    static const bool quiet = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(quiet);
    if (bytes.trimmed().isEmpty())
        return nullptr;
    return Component(icalparser_parse_string(bytes.constData()));
}

// The root's components of one kind; a bare component is its own list.
QList<icalcomponent*> componentsOf(icalcomponent* root, icalcomponent_kind kind) {
    QList<icalcomponent*> found;
    if (!root)
        return found;
    if (icalcomponent_isa(root) == kind) {
        found.append(root);
        return found;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, kind); c;
         c = icalcomponent_get_next_component(root, kind))
        found.append(c);
    return found;
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// A text property's value, unescaped.
std::optional<QString> propertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return std::nullopt;
    return text(icalvalue_get_text(icalproperty_get_value(property)));
}

QString tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? text(icalparameter_get_tzid(parameter)) : QString();
}

// A zone Qt knows by an IANA or a Windows name.
std::optional<QTimeZone> namedZone(const QString& tzid) {
    const QByteArray id = tzid.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana))
        return QTimeZone(iana);
    return std::nullopt;
}

// A time of the file as a moment in the user's zone.
struct TimeReader {
    icalcomponent* root;
    QTimeZone zone;

    QDateTime moment(icaltimetype time, const QString& tzid) const {
        const QDate date(time.year, time.month, time.day);
        if (!date.isValid())
            return {};
        if (time.is_date)
            return CalendarMath::dayOf(time.year, time.month, time.day, zone).value_or(QDateTime());
        const QTime clock(time.hour, time.minute, std::min(time.second, 59));
        if (icaltime_is_utc(time))
            return QDateTime(date, clock, QTimeZone::utc()).toTimeZone(zone);
        if (tzid.isEmpty())
            return QDateTime(date, clock, zone);
        if (const std::optional<QTimeZone> named = namedZone(tzid))
            return QDateTime(date, clock, *named).toTimeZone(zone);
        if (icaltimezone* own = ownZone(tzid)) {
            time.zone = nullptr;
            return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(time, own)), zone);
        }
        return QDateTime(date, clock, zone);
    }

    icaltimezone* ownZone(const QString& tzid) const {
        if (!root || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
            return nullptr;
        return icalcomponent_get_timezone(root, tzid.toUtf8().constData());
    }
};

struct EventFields {
    CalendarEvent event;
    icaltimetype wallStart = icaltime_null_time();
    QString tzid;
    qint64 lengthMs = 0;   // timed events
    int lengthDays = 1;    // all-day events
};

std::optional<EventFields> eventFields(icalcomponent* component, const TimeReader& reader) {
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
    if (icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY))
        event.end = reader.moment(icalproperty_get_dtend(endProperty), tzidOf(endProperty));
    else if (icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY))
        event.end = event.start.addSecs(icaldurationtype_as_int(icalproperty_get_duration(duration)));
    if (event.allDay) {
        const qint64 days = event.end.isValid() ? event.start.date().daysTo(event.end.date()) : 1;
        fields.lengthDays = int(std::max<qint64>(days, 1));
        event.end = CalendarMath::addDays(event.start, fields.lengthDays).value_or(event.start);
    } else {
        if (!event.end.isValid() || event.end < event.start)
            event.end = event.start;
        fields.lengthMs = event.start.msecsTo(event.end);
    }
    return fields;
}

bool overlaps(const CalendarEvent& event, const QDateTime& from, const QDateTime& to) {
    if (event.start >= to)
        return false;
    return event.end > from || (event.end == event.start && event.start >= from);
}

// A moment of a recurrence set, compared by its date alone when it was given as a date.
struct SetMember {
    QDateTime moment;
    bool dateOnly = false;

    bool matches(const CalendarEvent& occurrence) const {
        return dateOnly ? occurrence.start.date() == moment.date() : occurrence.start == moment;
    }
};

QList<SetMember> members(icalcomponent* component, icalproperty_kind kind, const TimeReader& reader) {
    QList<SetMember> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind)) {
        const icaltimetype time = kind == ICAL_EXDATE_PROPERTY ? icalproperty_get_exdate(p)
                                                               : icalproperty_get_rdate(p).time;
        if (icaltime_is_null_time(time))
            continue;
        const QDateTime moment = reader.moment(time, tzidOf(p));
        if (moment.isValid())
            found.append({moment, bool(time.is_date)});
    }
    return found;
}

CalendarEvent occurrenceAt(const EventFields& fields, const QDateTime& start) {
    CalendarEvent occurrence = fields.event;
    occurrence.start = start;
    occurrence.end = fields.event.allDay ? CalendarMath::addDays(start, fields.lengthDays).value_or(start)
                                         : start.addMSecs(fields.lengthMs);
    return occurrence;
}

// Every start the rule gives until `to`, DTSTART first.
QList<QDateTime> ruleStarts(icalcomponent* component, const EventFields& fields, const TimeReader& reader,
                            const QDateTime& to) {
    QList<QDateTime> starts{fields.event.start};
    icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rule)
        return starts;
    icalrecur_iterator* iterator = icalrecur_iterator_new(icalproperty_get_rrule(rule), fields.wallStart);
    if (!iterator)
        return starts;
    for (int i = 0; i < maxOccurrences; ++i) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        const QDateTime start = reader.moment(next, fields.tzid);
        if (!start.isValid() || start >= to)
            break;
        if (start != fields.event.start)
            starts.append(start);
    }
    icalrecur_iterator_free(iterator);
    return starts;
}

bool isOverride(icalcomponent* component) {
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

std::optional<SetMember> recurrenceID(icalcomponent* component, const TimeReader& reader) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    return SetMember{reader.moment(time, tzidOf(property)), bool(time.is_date)};
}

QList<CalendarEvent> seriesOccurrences(icalcomponent* master, const QList<SetMember>& replaced,
                                       const TimeReader& reader, const QDateTime& from, const QDateTime& to) {
    QList<CalendarEvent> found;
    const std::optional<EventFields> fields = eventFields(master, reader);
    if (!fields)
        return found;
    const QList<SetMember> excluded = members(master, ICAL_EXDATE_PROPERTY, reader) + replaced;
    QList<QDateTime> starts = ruleStarts(master, *fields, reader, to);
    for (const SetMember& extra : members(master, ICAL_RDATE_PROPERTY, reader))
        if (!starts.contains(extra.moment))
            starts.append(extra.moment);
    std::sort(starts.begin(), starts.end());
    for (const QDateTime& start : starts) {
        const CalendarEvent occurrence = occurrenceAt(*fields, start);
        const bool skipped = std::any_of(excluded.begin(), excluded.end(),
                                         [&](const SetMember& member) { return member.matches(occurrence); });
        if (!skipped && overlaps(occurrence, from, to))
            found.append(occurrence);
    }
    return found;
}

QByteArray utcStamp(const QDateTime& moment) {
    return moment.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

QByteArray dateStamp(const QDateTime& moment) {
    return moment.date().toString(u"yyyyMMdd"_s).toLatin1();
}

icaltimetype utcTime(const QDateTime& moment) {
    return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

icaltimetype dateOf(const QDateTime& moment) {
    icaltimetype date = icaltime_null_date();
    date.year = moment.date().year();
    date.month = moment.date().month();
    date.day = moment.date().day();
    return date;
}

QByteArray serialised(icalcomponent* calendar) {
    char* written = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(written);
    icalmemory_free_buffer(written);
    return bytes;
}

Component newCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Velmora//Velmora//EN"));
    return calendar;
}

icalcomponent* newItem(icalcomponent_kind kind, const QString& uid, const QString& title, const QDateTime& now) {
    icalcomponent* item = icalcomponent_new(kind);
    icalcomponent_add_property(item, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(item, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(item, icalproperty_new_summary(title.toUtf8().constData()));
    return item;
}

// The lines of a file as written, continuation lines joined to the line they continue.
struct Line {
    QByteArray text;     // unfolded, without its line break
    QByteArray written;  // as in the file, line breaks included
    QByteArray name() const {
        qsizetype end = 0;
        while (end < text.size() && text.at(end) != ';' && text.at(end) != ':')
            ++end;
        return text.left(end).trimmed().toUpper();
    }
    QByteArray value() const {
        const qsizetype colon = text.indexOf(':');
        return colon < 0 ? QByteArray() : text.mid(colon + 1);
    }
};

QList<Line> linesOf(const QByteArray& bytes) {
    QList<Line> lines;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray written = bytes.mid(at, end - at);
        QByteArray text = written;
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        const bool continues = !lines.isEmpty() && (written.startsWith(' ') || written.startsWith('\t'));
        if (continues) {
            lines.last().text += text.mid(1);
            lines.last().written += written;
        } else {
            lines.append({text, written});
        }
        at = end;
    }
    return lines;
}

// The span of lines [first, last] of the component of this kind and UID that is no
// overridden instance; its own properties are the lines at depth 1 inside it.
struct Block {
    qsizetype first = -1;
    qsizetype last = -1;
};

std::optional<Block> blockOf(const QList<Line>& lines, const QByteArray& kind, const QString& uid) {
    const QByteArray begin = "BEGIN:" + kind;
    const QByteArray end = "END:" + kind;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].text.trimmed().toUpper() != begin)
            continue;
        qsizetype j = i + 1;
        int depth = 1;
        bool sameUid = false;
        bool override = false;
        for (; j < lines.size(); ++j) {
            const QByteArray line = lines[j].text.trimmed().toUpper();
            if (line.startsWith("BEGIN:"))
                ++depth;
            else if (line.startsWith("END:") && --depth == 0)
                break;
            else if (depth == 1 && lines[j].name() == "UID")
                sameUid = QString::fromUtf8(lines[j].value()) == uid;
            else if (depth == 1 && lines[j].name() == "RECURRENCE-ID")
                override = true;
        }
        if (j < lines.size() && lines[j].text.trimmed().toUpper() == end && sameUid && !override)
            return Block{i, j};
    }
    return std::nullopt;
}

QByteArray lineBreakOf(const QByteArray& bytes) {
    return bytes.contains("\r\n") || !bytes.contains('\n') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Sets the block's own properties: a present one is replaced in place, a missing one goes
// before the block's first sub-component (or its end).
QByteArray withProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                          const QList<QPair<QByteArray, QByteArray>>& properties, bool* found) {
    QList<Line> lines = linesOf(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    *found = block.has_value();
    if (!block)
        return bytes;
    const QByteArray lineBreak = lineBreakOf(bytes);
    qsizetype insertAt = block->last;
    QList<QPair<QByteArray, QByteArray>> missing;
    for (const auto& [name, line] : properties) {
        bool replaced = false;
        int depth = 0;
        for (qsizetype i = block->first + 1; i < block->last; ++i) {
            const QByteArray upper = lines[i].text.trimmed().toUpper();
            if (upper.startsWith("BEGIN:")) {
                insertAt = std::min(insertAt, i);
                ++depth;
            } else if (upper.startsWith("END:")) {
                --depth;
            } else if (depth == 0 && lines[i].name() == name && !replaced) {
                lines[i].written = line + lineBreak;
                replaced = true;
            }
        }
        if (!replaced)
            missing.append({name, line});
    }
    QByteArray result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == insertAt)
            for (const auto& property : missing)
                result += property.second + lineBreak;
        result += lines[i].written;
    }
    return result;
}

}

namespace IcsFile {

Summary summary(const QByteArray& bytes) {
    Summary result;
    const Component root = parse(bytes);
    if (!root)
        return result;
    result.parsed = true;
    const QList<icalcomponent*> events = componentsOf(root.get(), ICAL_VEVENT_COMPONENT);
    const QList<icalcomponent*> todos = componentsOf(root.get(), ICAL_VTODO_COMPONENT);
    result.holdsEvents = !events.isEmpty();
    result.holdsTodos = !todos.isEmpty();
    for (icalcomponent* item : events + todos) {
        const QString uid = propertyText(item, ICAL_UID_PROPERTY).value_or(QString());
        if (!uid.isEmpty() && !result.uids.contains(uid))
            result.uids.append(uid);
    }
    for (icalproperty* p = icalcomponent_get_first_property(root.get(), ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(root.get(), ICAL_X_PROPERTY))
        if (text(icalproperty_get_x_name(p)) == u"X-WR-CALNAME"_s)
            result.calendarName = text(icalproperty_get_x(p));
    return result;
}

QList<CalendarEvent> occurrences(const QByteArray& bytes, const QDateTime& from, const QDateTime& to,
                                 const QTimeZone& zone) {
    QList<CalendarEvent> found;
    const Component root = parse(bytes);
    const TimeReader reader{root.get(), zone};
    const QList<icalcomponent*> events = componentsOf(root.get(), ICAL_VEVENT_COMPONENT);
    for (icalcomponent* master : events) {
        if (isOverride(master))
            continue;
        const QString uid = propertyText(master, ICAL_UID_PROPERTY).value_or(QString());
        QList<SetMember> replaced;
        for (icalcomponent* other : events)
            if (isOverride(other) && propertyText(other, ICAL_UID_PROPERTY).value_or(QString()) == uid)
                if (const std::optional<SetMember> id = recurrenceID(other, reader))
                    replaced.append(*id);
        found += seriesOccurrences(master, replaced, reader, from, to);
    }
    for (icalcomponent* instance : events) {
        if (!isOverride(instance))
            continue;
        const std::optional<EventFields> fields = eventFields(instance, reader);
        if (fields && overlaps(fields->event, from, to))
            found.append(fields->event);
    }
    return found;
}

std::optional<CalendarEvent> event(const QByteArray& bytes, const QString& uid, const QTimeZone& zone) {
    const Component root = parse(bytes);
    const TimeReader reader{root.get(), zone};
    for (icalcomponent* component : componentsOf(root.get(), ICAL_VEVENT_COMPONENT)) {
        if (isOverride(component) || propertyText(component, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        if (const std::optional<EventFields> fields = eventFields(component, reader))
            return fields->event;
    }
    return std::nullopt;
}

QList<Reminder> openTodos(const QByteArray& bytes, const QTimeZone& zone) {
    QList<Reminder> found;
    const Component root = parse(bytes);
    const TimeReader reader{root.get(), zone};
    for (icalcomponent* todo : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
        const icalproperty_status status = icalcomponent_get_status(todo);
        if (status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED ||
            icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
            const icaltimetype time = icalproperty_get_due(due);
            const QDateTime moment = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(due));
            if (moment.isValid()) {
                reminder.due = moment;
                reminder.dueHasTime = !time.is_date;
            }
        }
        found.append(reminder);
    }
    return found;
}

QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now) {
    Component calendar = newCalendar();
    icalcomponent* event = newItem(ICAL_VEVENT_COMPONENT, uid, title, now);
    if (!location.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_location(location.toUtf8().constData()));
    if (allDay) {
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
                   const QDateTime& now) {
    Component calendar = newCalendar();
    icalcomponent* todo = newItem(ICAL_VTODO_COMPONENT, uid, title, now);
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    if (due) {
        icalcomponent_add_property(todo, icalproperty_new_due(utcTime(*due)));
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(title.toUtf8().constData()));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.time = utcTime(*due);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(todo, alarm);
    }
    icalcomponent_add_component(calendar.get(), todo);
    return serialised(calendar.get());
}

std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    bool found = false;
    const QByteArray result = withProperties(bytes, "VTODO", uid,
                                             {{"STATUS", "STATUS:COMPLETED"},
                                              {"COMPLETED", "COMPLETED:" + utcStamp(now)},
                                              {"PERCENT-COMPLETE", "PERCENT-COMPLETE:100"}},
                                             &found);
    return found ? std::optional(result) : std::nullopt;
}

std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay) {
    bool found = false;
    const QByteArray startLine = allDay ? "DTSTART;VALUE=DATE:" + dateStamp(start) : "DTSTART:" + utcStamp(start);
    const QDateTime dayAfter = CalendarMath::addDays(start, 1).value_or(end);
    const QByteArray endLine = allDay ? "DTEND;VALUE=DATE:" + dateStamp(std::max(end, dayAfter)) : "DTEND:" + utcStamp(end);
    const QByteArray result =
        withProperties(bytes, "VEVENT", uid, {{"DTSTART", startLine}, {"DTEND", endLine}}, &found);
    return found ? std::optional(result) : std::nullopt;
}

}
