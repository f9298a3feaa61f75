#include "platform/calendar/TodoCompletion.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/ItemEditor.h"
#include "platform/calendar/RecurrenceSet.h"
#include "platform/calendar/RuleParts.h"
#include "platform/calendar/TimeReader.h"
#include "platform/calendar/TodoInstances.h"
#include "platform/calendar/WallClock.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;
using namespace ContentLines;
using namespace IcalTree;
using namespace ItemEditor;
using namespace RuleParts;
using namespace WallClock;

namespace {

QByteArray withCount(const QByteArray& ruleLine, int count) {
    static const QRegularExpression number(u"(?<=[:;]COUNT=)\\d+"_s, QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(ruleLine).replace(number, QString::number(count)).toUtf8();
}

QDate dateOf(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day);
}

// The first day of the week the day is in, weeks beginning on `weekStart` (Sunday = 1).
QDate weekOf(QDate day, int weekStart) {
    const int weekday = day.dayOfWeek() % 7 + 1;
    return day.addDays(-((weekday - weekStart + 7) % 7));
}

const char* const weekdayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// How a weekly rule's weeks are counted before and after its start moves: the week each start
// is in begins on its own week start, and the rule's weekday in that week is its first step.
struct Weeks {
    int fromStart = ICAL_MONDAY_WEEKDAY;
    int toStart = ICAL_MONDAY_WEEKDAY;
    int weekday = ICAL_MONDAY_WEEKDAY;
};

QDate weekdayInWeek(QDate day, int weekStart, int weekday) {
    return weekOf(day, weekStart).addDays((weekday - weekStart + 7) % 7);
}

// Whether a rule started at `to` has its intervals where the one started at `from` has them.
bool samePhase(const icalrecurrencetype& rule, const icaltimetype& from, const icaltimetype& to, const Weeks& weeks) {
    const int interval = std::max<short>(rule.interval, 1);
    const QDate first = dateOf(from);
    const QDate second = dateOf(to);
    switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE:
        return (second.year() - first.year()) % interval == 0;
    case ICAL_MONTHLY_RECURRENCE:
        return ((second.year() - first.year()) * 12 + second.month() - first.month()) % interval == 0;
    case ICAL_WEEKLY_RECURRENCE:
        return weekdayInWeek(first, weeks.fromStart, weeks.weekday)
                       .daysTo(weekdayInWeek(second, weeks.toStart, weeks.weekday)) / 7 % interval == 0;
    case ICAL_DAILY_RECURRENCE:
        return first.daysTo(second) % interval == 0;
    default: {
        const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1 : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 3600;
        return (wallSeconds(to) - wallSeconds(from)) % (unit * interval) == 0;
    }
    }
}

// The parts a rule takes from its start where it does not write them (the time of day, the
// weekday of a weekly rule, the day of a monthly one, month and day of a yearly one), written
// out where the new start differs from the old: moved onto an extra date, the start keeps the
// rule's own instances where they were. Nothing when the rule's intervals cannot be kept.
std::optional<QByteArray> partsFromStart(const icalrecurrencetype& rule, bool weekStartWritten,
                                         const icaltimetype& from, const icaltimetype& to) {
    const auto unwritten = [](const short* values) { return values[0] == unused; };
    QByteArray parts;
    const int weekStart = rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start;
    const int ruleDays = countOf(rule.by_day, ICAL_BY_DAY_SIZE);
    Weeks weeks{weekStart, weekStart,
                ruleDays == 1 ? int(icalrecurrencetype_day_day_of_week(rule.by_day[0])) : icaltime_day_of_week(from)};
    const bool dayGiven = !unwritten(rule.by_day) || !unwritten(rule.by_month_day) || !unwritten(rule.by_year_day) ||
                          !unwritten(rule.by_week_no);
    const int fromWeekday = icaltime_day_of_week(from);
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && unwritten(rule.by_day) && fromWeekday != icaltime_day_of_week(to))
        parts += QByteArray(";BYDAY=") + weekdayNames[fromWeekday - 1];
    if (rule.freq == ICAL_WEEKLY_RECURRENCE && rule.interval > 1) {
        // libical's weeks begin on Sunday whatever WKST says, other readers' where WKST says:
        // they step alike from a start off the rule only in weeks begun on Sunday, which a
        // rule of one weekday may take on without changing its dates.
        if (weekStartWritten ? weekStart != ICAL_SUNDAY_WEEKDAY : ruleDays > 1)
            return std::nullopt;
        if (!weekStartWritten)
            parts += ";WKST=SU";
        weeks.toStart = ICAL_SUNDAY_WEEKDAY;
        // Several weekdays step with their weeks, both begun on Sunday.
        if (ruleDays > 1)
            weeks.weekday = ICAL_SUNDAY_WEEKDAY;
    }
    if (rule.freq == ICAL_MONTHLY_RECURRENCE && !dayGiven && from.day != to.day)
        parts += ";BYMONTHDAY=" + QByteArray::number(from.day);
    if (rule.freq == ICAL_YEARLY_RECURRENCE && !dayGiven) {
        if (unwritten(rule.by_month) && from.month != to.month)
            parts += ";BYMONTH=" + QByteArray::number(from.month);
        if (from.day != to.day)
            parts += ";BYMONTHDAY=" + QByteArray::number(from.day);
    }
    if (rule.freq >= ICAL_DAILY_RECURRENCE && !from.is_date) {
        if (unwritten(rule.by_hour) && from.hour != to.hour)
            parts += ";BYHOUR=" + QByteArray::number(from.hour);
        if (unwritten(rule.by_minute) && from.minute != to.minute)
            parts += ";BYMINUTE=" + QByteArray::number(from.minute);
        if (unwritten(rule.by_second) && from.second != to.second)
            parts += ";BYSECOND=" + QByteArray::number(from.second);
    }
    if (!samePhase(rule, from, to, weeks))
        return std::nullopt;
    return parts;
}

// Where a checked-off to-do's start goes, and its rule then (empty: the rule goes).
struct Move {
    Instance start;
    QByteArray rule;
};

// Moved onto an extra date the rule does not give, the to-do keeps its rule where the rule can
// start there with its instances where they were and no COUNT (a start off the rule counts in
// some readers' COUNT and not in others'). Else the start goes to the rule's next instance and
// the extra date stays before it; with no instance of the rule left, the rule goes.
Move moveOf(icalcomponent* todo, const SeriesStart& series, const TimeReader& reader, const QDateTime& present,
            const RecurrenceSet::Next& next, const QByteArray& ownRule) {
    const auto counted = [&](const RecurrenceSet::Next& at) {
        return at.countLeft ? withCount(ownRule, *at.countLeft) : ownRule;
    };
    icalproperty* ruleProperty = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY);
    if (next.onRule || !ruleProperty || ownRule.isEmpty())
        return {next.instance, counted(next)};
    const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    if (rule.count == 0 && next.instance.start > series.moment)
        if (const std::optional<QByteArray> parts =
                partsFromStart(rule, ownRule.toUpper().contains("WKST="), series.wall,
                               wallTime(next.instance.wall, series.wall)))
            return {next.instance, ownRule + *parts};
    if (const std::optional<RecurrenceSet::Next> onRule = RecurrenceSet::nextOnRule(todo, series, reader, present))
        return {onRule->instance, counted(*onRule)};
    return {next.instance, QByteArray()};
}

// The RDATE line without the values checked off (at or before `present`) and the one the start
// now stands on; nothing when no value is left.
std::optional<QByteArray> extraDatesLeft(const QByteArray& line, const SeriesStart& series, const TimeReader& reader,
                                         const QDateTime& present, const QDateTime& start) {
    const std::optional<QByteArrayView> value = plainValueOf(line);
    if (!value)
        return line;
    const QByteArray head = line.first(value->data() - line.constData());
    QByteArrayList kept;
    for (const QByteArray& date : value->toByteArray().split(',')) {
        icalproperty* property = icalproperty_new_from_string((head + date).constData());
        const std::optional<QDateTime> moment =
            property ? RecurrenceSet::extraStart(property, series, reader) : std::nullopt;
        if (property)
            icalproperty_free(property);
        if (!moment || (*moment > present && *moment != start))
            kept.append(date);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return head + kept.join(',');
}

// The instance a RECURRENCE-ID line names.
std::optional<QDateTime> overriddenInstance(const QByteArray& line, const TimeReader& reader) {
    icalproperty* property = icalproperty_new_from_string(line.constData());
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    const QDateTime moment = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(property));
    icalproperty_free(property);
    return moment.isValid() ? std::optional(moment) : std::nullopt;
}

// The to-do's DTSTART and DUE lines as much later on their clocks as the wall-clock seconds `shift`.
QList<QPair<QByteArray, QByteArray>> timesShifted(icalcomponent* todo, const QHash<QByteArray, QByteArray>& own,
                                                  qint64 shift) {
    QList<QPair<QByteArray, QByteArray>> lines;
    for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY}) {
        icalproperty* property = icalcomponent_get_first_property(todo, kind);
        const QByteArray name = icalproperty_kind_to_string(kind);
        if (!property || !own.contains(name))
            continue;
        const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
        lines.append({name, withValue(own.value(name), timeText(wallTime(wallSeconds(time) + shift, time)))});
    }
    return lines;
}

// The instances of the to-do whose overrides are done or cancelled.
QSet<qint64> closedInstances(icalcomponent* root, const QString& uid, const QTimeZone& zone) {
    QSet<qint64> closed;
    for (const TodoInstances::Override& override : TodoInstances::overridesOf(root, uid, zone))
        if (override.closed)
            closed.insert(override.replaces.toMSecsSinceEpoch());
    return closed;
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
        const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader);
        if (!series || (!icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY) &&
                        !icalcomponent_get_first_property(todo, ICAL_RDATE_PROPERTY)))
            return std::nullopt;
        // An extra date before DTSTART is the instance the to-do stands for.
        const QDateTime present = RecurrenceSet::firstInstance(todo, *series, reader).start;
        const std::optional<RecurrenceSet::Next> next = RecurrenceSet::nextAfter(todo, *series, reader, present);
        if (!next)
            return std::nullopt;
        const QHash<QByteArray, QByteArray> own = ownProperties(bytes, "VTODO", uid);
        const Move move = moveOf(todo, *series, reader, present, *next, own.value("RRULE"));
        QList<QPair<QByteArray, QByteArray>> changes =
            timesShifted(todo, own, move.start.wall - wallSeconds(series->wall));
        if (!move.rule.isEmpty() && move.rule != own.value("RRULE"))
            changes.append({"RRULE", move.rule});
        QByteArray edited = withLinesEdited(bytes, "VTODO", uid, "RDATE", [&](const QByteArray& line) {
            return extraDatesLeft(line, *series, reader, present, move.start.start);
        });
        if (move.rule.isEmpty())
            edited = withLinesEdited(edited, "VTODO", uid, "RRULE", [](const QByteArray&) { return std::nullopt; });
        // An open copy of an instance passed has no instance left; one done or cancelled stays as its record.
        const QSet<qint64> closed = closedInstances(root.get(), uid, reader.zone);
        edited = withoutOverrides(edited, "VTODO", uid, [&](const QByteArray& line) {
            const std::optional<QDateTime> instance = overriddenInstance(line, reader);
            return instance && *instance <= present && !closed.contains(instance->toMSecsSinceEpoch());
        });
        return changed(edited, "VTODO", uid, changes, now, true);
    }
    return std::nullopt;
}

QList<QPair<QByteArray, QByteArray>> completionLines(const QDateTime& now) {
    return {{"STATUS", "STATUS:COMPLETED"},
            {"COMPLETED", "COMPLETED:" + utcStamp(now)},
            {"PERCENT-COMPLETE", "PERCENT-COMPLETE:100"}};
}

// Done for good, the to-do has no instance left open; the records of instances done or
// cancelled on their own stay.
std::optional<QByteArray> doneForGood(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    QByteArray rest = bytes;
    if (const Component root = parse(bytes))
        for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
            if (isOverride(todo) || propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) != uid)
                continue;
            const TimeReader reader{calendar, now.timeZone()};
            const QSet<qint64> closed = closedInstances(root.get(), uid, reader.zone);
            rest = withoutOverrides(bytes, "VTODO", uid, [&](const QByteArray& line) {
                const std::optional<QDateTime> instance = overriddenInstance(line, reader);
                return !instance || !closed.contains(instance->toMSecsSinceEpoch());
            });
            break;
        }
    return changed(rest, "VTODO", uid, completionLines(now), now, false);
}

// An instance of the set that is not the to-do's first open one, done as a copy of the to-do
// that overrides it: the to-do's own lines less its set, at the instance's times. Nothing when
// the to-do's times cannot be written for it.
std::optional<QByteArrayList> doneCopy(const QByteArray& bytes, icalcomponent* todo, const QString& uid, const SeriesStart& series,
                        const Instance& instance, const QDateTime& now) {
    static const QSet<QByteArray> replaced{"RRULE", "RDATE", "EXDATE", "EXRULE", "DTSTART", "DUE", "RECURRENCE-ID",
                                           "STATUS", "COMPLETED", "PERCENT-COMPLETE", "DTSTAMP", "LAST-MODIFIED"};
    QByteArrayList lines;
    for (const QByteArray& line : ownLines(bytes, "VTODO", uid))
        if (!replaced.contains(nameOf(line).toByteArray().trimmed().toUpper()))
            lines.append(line);
    const QList<QPair<QByteArray, QByteArray>> times =
        timesShifted(todo, ownProperties(bytes, "VTODO", uid), instance.wall - wallSeconds(series.wall));
    if (times.isEmpty())
        return std::nullopt;
    // The instance is named by the time the series counts from: its DTSTART, else its DUE.
    const QByteArray& named = times.first().second;
    lines.append("RECURRENCE-ID" + named.mid(nameOf(named).size()));
    for (const auto& [name, line] : times)
        lines.append(line);
    for (const auto& [name, line] : completionLines(now))
        lines.append(line);
    lines.append("DTSTAMP:" + utcStamp(now));
    lines.append("LAST-MODIFIED:" + utcStamp(now));
    return lines;
}

// The lines of an override of every later instance, gone on to the instance `recurrenceId`
// names: its own lines, its times as much later on their clocks as the wall-clock seconds
// `shift`, and the record of the change. Nothing when its times cannot be read.
std::optional<QByteArrayList> goneOn(icalcomponent* override, const QByteArray& recurrenceId, qint64 shift,
                                     const QDateTime& now) {
    static const QSet<QByteArray> dropped{"RECURRENCE-ID", "DTSTAMP", "LAST-MODIFIED"};
    QByteArrayList own = QByteArray(icalcomponent_as_ical_string(override)).replace("\r\n ", "").split('\n');
    own = own.mid(1, own.size() - 3);  // without its BEGIN and END lines
    QByteArrayList lines{recurrenceId};
    for (const QByteArray& line : own) {
        QByteArray trimmed = line.trimmed();
        const QByteArray name = nameOf(trimmed).toByteArray().toUpper();
        if (dropped.contains(name))
            continue;
        if (name == "DTSTART" || name == "DUE") {
            icalproperty* time = icalproperty_new_from_string(trimmed.constData());
            if (!time)
                return std::nullopt;
            const icaltimetype value = icalvalue_get_datetime(icalproperty_get_value(time));
            icalproperty_free(time);
            trimmed = withValue(trimmed, timeText(wallTime(wallSeconds(value) + shift, value)));
        }
        lines.append(trimmed);
    }
    lines.append("DTSTAMP:" + utcStamp(now));
    lines.append("LAST-MODIFIED:" + utcStamp(now));
    return lines;
}

// An override of an instance and every later one (RANGE=THISANDFUTURE) checked off at its
// instance: that instance is done on its own, and the override goes on from the series' next
// instance with its changes, unless another range takes over there. Completed as it stands, it
// would close every later instance.
std::optional<QByteArray> rangeSplit(const QByteArray& bytes, icalcomponent* todo, const QString& uid,
                                     const SeriesStart& series, const TimeReader& reader,
                                     const TodoInstances::Current& current, qsizetype ordinal,
                                     const QList<TodoInstances::Override>& overrides, const QDateTime& now) {
    const Component single(icalcomponent_new_clone(current.override));
    icalproperty* recurrence = icalcomponent_get_first_property(single.get(), ICAL_RECURRENCEID_PROPERTY);
    icalproperty_remove_parameter_by_kind(recurrence, ICAL_RANGE_PARAMETER);
    const QByteArray singleId = QByteArray(icalproperty_as_ical_string(recurrence)).trimmed();
    qsizetype passed = 0;
    const std::optional<QByteArray> done = instanceChanged(
        bytes, "VTODO", uid,
        [&](const QByteArray& line) {
            return overriddenInstance(line, reader) == std::optional(current.instance.start) && passed++ == ordinal;
        },
        completionLines(now) + QList<QPair<QByteArray, QByteArray>>{{"RECURRENCE-ID", singleId}}, now);
    const std::optional<RecurrenceSet::Next> next =
        RecurrenceSet::nextAfter(todo, series, reader, current.instance.start);
    const auto takenOver = [&](const TodoInstances::Override& other) {
        return other.range && other.replaces > current.instance.start && other.replaces <= next->instance.start;
    };
    if (!done || !next || std::any_of(overrides.begin(), overrides.end(), takenOver))
        return done;
    // The later instances are named as the series names them: by its DTSTART, else its DUE.
    const QList<QPair<QByteArray, QByteArray>> seriesTimes =
        timesShifted(todo, ownProperties(bytes, "VTODO", uid), next->instance.wall - wallSeconds(series.wall));
    if (seriesTimes.isEmpty())
        return std::nullopt;
    const QByteArray& named = seriesTimes.first().second;
    const std::optional<QByteArrayList> later =
        goneOn(current.override, "RECURRENCE-ID;RANGE=THISANDFUTURE" + named.mid(nameOf(named).size()),
               next->instance.wall - current.instance.wall, now);
    return later ? withInstanceAdded(*done, "VTODO", uid, *later) : std::nullopt;
}

// Checked off, the instance due first of a to-do with overrides is done on its own where it is
// not the first open instance of the set or has a component of its own: that component, or a
// new one for it, is marked completed. Nothing when the to-do moves on instead.
std::optional<QByteArray> instanceCompleted(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    const Component root = parse(bytes);
    for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
        if (isOverride(todo) || propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        const TimeReader reader{calendar, now.timeZone()};
        const QList<TodoInstances::Override> overrides = TodoInstances::overridesOf(root.get(), uid, reader.zone);
        const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader);
        if (overrides.isEmpty() || !series)
            return std::nullopt;
        const std::optional<TodoInstances::Current> current = TodoInstances::current(todo, *series, reader, overrides);
        if (!current || (current->lead && !current->override))
            return std::nullopt;
        if (!current->override) {
            const std::optional<QByteArrayList> copy = doneCopy(bytes, todo, uid, *series, current->instance, now);
            return copy ? withInstanceAdded(bytes, "VTODO", uid, *copy) : std::nullopt;
        }
        const QDateTime replaces = current->instance.start;
        const auto standing = std::find_if(overrides.begin(), overrides.end(), [&](const TodoInstances::Override& o) {
            return o.component == current->override;
        });
        const qsizetype ordinal = standing == overrides.end() ? 0 : standing->ordinal;
        if (appliesToLaterInstances(current->override))
            return rangeSplit(bytes, todo, uid, *series, reader, *current, ordinal, overrides, now);
        // Of several components for the instance, the one that stands for it.
        qsizetype passed = 0;
        return instanceChanged(
            bytes, "VTODO", uid,
            [&](const QByteArray& line) {
                return overriddenInstance(line, reader) == std::optional(replaces) && passed++ == ordinal;
            },
            completionLines(now), now);
    }
    return std::nullopt;
}

// The to-do moved on past the instances of its set that are done or cancelled on their own or
// by a range, and completed when none is left open.
std::optional<QByteArray> settled(QByteArray bytes, const QString& uid, const QDateTime& now) {
    // Each instance passed is closed and the to-do has an open one later: the set's size bounds the rounds.
    for (int round = 0; round < RecurrenceSet::maxOccurrences; ++round) {
        const Component root = parse(bytes);
        bool passing = false;
        bool open = true;
        for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
            if (isOverride(todo) || propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) != uid)
                continue;
            const TimeReader reader{calendar, now.timeZone()};
            const QList<TodoInstances::Override> all = TodoInstances::overridesOf(root.get(), uid, reader.zone);
            const std::optional<SeriesStart> series = RecurrenceSet::todoSeries(todo, reader);
            passing = series && TodoInstances::startsClosed(todo, *series, reader, all);
            open = !passing || TodoInstances::current(todo, *series, reader, all).has_value();
            break;
        }
        if (!passing)
            return bytes;
        const std::optional<QByteArray> next = open ? movedOn(bytes, uid, now) : std::nullopt;
        if (!next)
            return doneForGood(bytes, uid, now);
        bytes = *next;
    }
    return bytes;
}

}

namespace TodoCompletion {

namespace {

// Whether the to-do itself (not an instance) is already done or cancelled: nothing is left to check off.
bool closedForGood(const QByteArray& bytes, const QString& uid) {
    const Component root = parse(bytes);
    for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT))
        if (!isOverride(todo) && propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) == uid)
            return icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED || isCancelled(todo);
    return false;
}

std::optional<QByteArray> completedOnce(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    if (closedForGood(bytes, uid))
        return std::nullopt;
    // Another client may have cancelled the instance the to-do stands on.
    const QByteArray open = settled(bytes, uid, now).value_or(bytes);
    if (std::optional<QByteArray> instance = instanceCompleted(open, uid, now))
        return settled(*instance, uid, now);
    if (std::optional<QByteArray> next = movedOn(open, uid, now))
        return settled(*next, uid, now);
    return doneForGood(open, uid, now);
}

}

std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    // A check-off that changes nothing is none.
    const std::optional<QByteArray> result = completedOnce(bytes, uid, now);
    return result && *result != bytes ? result : std::nullopt;
}

}
