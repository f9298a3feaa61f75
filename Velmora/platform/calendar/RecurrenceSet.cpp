#include "platform/calendar/RecurrenceSet.h"

#include "platform/calendar/IcsLog.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/RuleBudget.h"
#include "platform/calendar/RuleParts.h"
#include "platform/calendar/WallClock.h"
#include "platform/calendar/WeekNumberRule.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace IcalTree;
using namespace RuleParts;
using namespace WallClock;
using namespace RecurrenceSet;

namespace {

// An extra date of a series: a date or a time, or a period with an end of its own.
struct ExtraDate {
    icaltimetype start;
    std::optional<icaltimetype> end;
};

ExtraDate extraDateOf(icalproperty* property) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    if (!icaltime_is_null_time(value.time) || icaltime_is_null_time(value.period.start))
        return {value.time, std::nullopt};
    const icalperiodtype& period = value.period;
    return {period.start, icaltime_is_null_time(period.end) ? icaltime_add(period.start, period.duration) : period.end};
}

// A rule's instances one by one, as wall-clock times of DTSTART's kind; a null time after the last.
using Steps = std::function<icaltimetype()>;

// From DTSTART on, or from `near` where libical may start instead: yearly week numbers are ours.
Steps stepsOf(const icalrecurrencetype& rule, const icaltimetype& start, const std::optional<icaltimetype>& near) {
    if (WeekNumberRule::applies(rule)) {
        auto weeks = std::make_shared<WeekNumberRule>(rule, start);
        return [weeks] { return weeks->next(); };
    }
    icalrecur_iterator* raw = icalrecur_iterator_new(rule, start);
    if (!raw)
        return {};
    const std::shared_ptr<icalrecur_iterator> iterator(raw, icalrecur_iterator_free);
    if (near)
        icalrecur_iterator_set_start(raw, *near);
    return [iterator] { return icalrecur_iterator_next(iterator.get()); };
}

// Where libical may start stepping instead of DTSTART: near the window, unless the rule counts
// its occurrences from DTSTART. Started within the years of a BYWEEKNO rule, libical gives its
// dates around New Year out of order.
std::optional<icaltimetype> nearWindow(const icalrecurrencetype& rule, bool counted, const SeriesStart& series,
                                       const Window& window) {
    if (counted || rule.by_week_no[0] != unused || !window.beforeWall(series.wall))
        return std::nullopt;
    return window.wallEarliest;
}

// UNTIL in UTC ends a timed series at the instant it names. libical would compare it with the
// wall-clock times it steps through, losing the last occurrence east of UTC: it is taken out of
// the rule and compared here. All-day series keep libical's reading of their days.
std::optional<QDateTime> takeUtcUntil(icalrecurrencetype& rule, bool allDay) {
    if (allDay || icaltime_is_null_time(rule.until) || !icaltime_is_utc(rule.until))
        return std::nullopt;
    const QDateTime until(QDate(rule.until.year, rule.until.month, rule.until.day),
                          QTime(rule.until.hour, rule.until.minute, std::min(rule.until.second, 59)), QTimeZone::utc());
    if (!until.isValid())
        return std::nullopt;
    rule.until = icaltime_null_time();
    return until;
}

// The rule with no time-of-day lists at all: libical fills in the first value of an empty list
// from DTSTART and would take the rest of a list cut short at its first.
void withoutTimesOfDay(icalrecurrencetype& rule) {
    std::fill(std::begin(rule.by_hour), std::end(rule.by_hour), unused);
    std::fill(std::begin(rule.by_minute), std::end(rule.by_minute), unused);
    std::fill(std::begin(rule.by_second), std::end(rule.by_second), unused);
}

// A rule repeating within a day, expanded here: libical's iterator steps through every
// second of a rule that never matches. libical gives the days its day-level parts allow;
// the times within a day follow from DTSTART, the interval and BYHOUR, BYMINUTE, BYSECOND.
void addSubDailyStarts(icalrecurrencetype rule, const SeriesStart& series, const TimeReader& reader,
                       const Window& window, RuleBudget& budget, QList<Instance>& instances) {
    if (rule.by_set_pos[0] != unused) {
        IcsLog::warnOnce(u"setpos "_s + series.uid,
                         u"Calendar: skipping the recurrence of %1 (BYSETPOS within a day)"_s.arg(series.uid));
        return;
    }
    const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1 : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 3600;
    const qint64 step = unit * std::max<short>(rule.interval, 1);
    const qint64 first = wallSeconds(series.wall);
    const std::optional<QDateTime> utcUntil = takeUtcUntil(rule, series.allDay());
    const qint64 until =
        icaltime_is_null_time(rule.until) ? std::numeric_limits<qint64>::max() : wallSeconds(rule.until);
    icalrecurrencetype days = rule;
    days.freq = ICAL_DAILY_RECURRENCE;
    days.interval = 1;
    days.count = 0;
    withoutTimesOfDay(days);
    const bool counted = rule.count > 0;
    const Steps next = stepsOf(days, series.wall, nearWindow(rule, counted, series, window));
    if (!next)
        return;
    int occurrence = 0;
    bool done = false;
    while (!done && budget.step()) {
        const icaltimetype day = next();
        if (icaltime_is_null_time(day) || window.afterWall(day))
            break;
        const qint64 dayStart = wallSeconds(day) - (day.hour * 3600 + day.minute * 60 + day.second);
        qint64 at = first + std::max<qint64>(0, (dayStart - first + step - 1) / step) * step;
        for (; at < dayStart + 86400; at += step) {
            if (!budget.step() || at > until) {
                done = true;
                break;
            }
            const icaltimetype time = wallTime(at, series.wall);
            if (!listed(rule.by_hour, ICAL_BY_HOUR_SIZE, time.hour) ||
                !listed(rule.by_minute, ICAL_BY_MINUTE_SIZE, time.minute) ||
                !listed(rule.by_second, ICAL_BY_SECOND_SIZE, time.second))
                continue;
            if (counted && ++occurrence > rule.count) {
                done = true;
                break;
            }
            if (window.beforeWall(time))
                continue;
            const QDateTime start = reader.moment(time, series.tzid);
            if (!start.isValid())
                continue;
            if (start >= window.to || (utcUntil && start > *utcUntil) || instances.size() >= maxOccurrences) {
                done = true;
                break;
            }
            if (start >= window.earliest && start != series.moment)
                instances.append({start, at});
        }
    }
}


// A timed rule of days or longer with more than one time of day and no BYSETPOS, which
// would pick among the times of a whole period.
bool listsTimesOfDay(const icalrecurrencetype& rule, const SeriesStart& series) {
    if (rule.freq < ICAL_DAILY_RECURRENCE || rule.freq == ICAL_NO_RECURRENCE || series.allDay() ||
        rule.by_set_pos[0] != unused)
        return false;
    const auto orOne = [](int count) { return std::max(count, 1); };
    return orOne(countOf(rule.by_hour, ICAL_BY_HOUR_SIZE)) * orOne(countOf(rule.by_minute, ICAL_BY_MINUTE_SIZE)) *
               orOne(countOf(rule.by_second, ICAL_BY_SECOND_SIZE)) >
           1;
}

// The times of day a rule of days or longer lists (BYHOUR, BYMINUTE, BYSECOND, else DTSTART's
// own), as seconds into the day, in order.
QList<qint64> timesOfDay(const icalrecurrencetype& rule, const icaltimetype& start) {
    const auto values = [](const short* list, int size, int own, int limit) {
        QList<int> found;
        for (int i = 0; i < size && list[i] != unused; ++i)
            if (list[i] >= 0 && list[i] < limit)
                found.append(list[i]);
        return list[0] == unused ? QList<int>{own} : found;
    };
    QList<qint64> times;
    for (const int hour : values(rule.by_hour, ICAL_BY_HOUR_SIZE, start.hour, 24))
        for (const int minute : values(rule.by_minute, ICAL_BY_MINUTE_SIZE, start.minute, 60))
            for (const int second : values(rule.by_second, ICAL_BY_SECOND_SIZE, start.second, 60))
                times.append(hour * 3600 + minute * 60 + second);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// A rule of days or longer that lists several times of day, expanded here: libical steps
// through every second of such a rule within one call of its iterator, beyond any budget.
// libical gives the days, the times within each day are ours, those before the window
// counted without being looked at.
void addTimesOfDayStarts(icalrecurrencetype rule, const SeriesStart& series, const TimeReader& reader,
                         const Window& window, RuleBudget& budget, QList<Instance>& instances) {
    const QList<qint64> times = timesOfDay(rule, series.wall);
    const qint64 first = wallSeconds(series.wall);
    const std::optional<QDateTime> utcUntil = takeUtcUntil(rule, series.allDay());
    const qint64 until =
        icaltime_is_null_time(rule.until) ? std::numeric_limits<qint64>::max() : wallSeconds(rule.until);
    const bool counted = rule.count > 0;
    icalrecurrencetype days = rule;
    days.count = 0;
    days.until = icaltime_null_time();
    withoutTimesOfDay(days);
    const Steps next = stepsOf(days, series.wall, nearWindow(rule, counted, series, window));
    if (!next)
        return;
    // The window's first moment on the series' own clock, an hour early for a change of the clocks.
    const qint64 earliest = wallSeconds(reader.wallOf(window.earliest, series.wall, series.tzid)) - 3600;
    int occurrence = 0;
    while (budget.step()) {
        const icaltimetype day = next();
        if (icaltime_is_null_time(day) || window.afterWall(day))
            return;
        const qint64 dayStart = wallSeconds(day) - (day.hour * 3600 + day.minute * 60 + day.second);
        const auto from = [&](qint64 at) { return std::lower_bound(times.begin(), times.end(), at - dayStart); };
        auto time = from(first);
        const auto inWindow = std::max(time, from(earliest));
        // The times before the window only count.
        if (inWindow != time && (dayStart + *(inWindow - 1) > until ||
                                 (counted && occurrence + (inWindow - time) >= rule.count)))
            return;
        occurrence += int(inWindow - time);
        for (time = inWindow; time != times.end(); ++time) {
            const qint64 at = dayStart + *time;
            if (!budget.step() || at > until || (counted && ++occurrence > rule.count))
                return;
            const icaltimetype wall = wallTime(at, series.wall);
            const QDateTime start = reader.moment(wall, series.tzid);
            if (!start.isValid())
                continue;
            if (start >= window.to || (utcUntil && start > *utcUntil) || instances.size() >= maxOccurrences)
                return;
            if (start >= window.earliest && start != series.moment)
                instances.append({start, at});
        }
    }
}

// Every start the rule gives in the window, in order.
void addRuleStarts(icalrecurrencetype rule, const SeriesStart& series, const TimeReader& reader,
                   const Window& window, RuleBudget& budget, QList<Instance>& instances) {
    const std::optional<QDateTime> until = takeUtcUntil(rule, series.allDay());
    const Steps next = stepsOf(rule, series.wall, nearWindow(rule, rule.count > 0, series, window));
    if (!next)
        return;
    while (budget.step()) {
        const icaltimetype time = next();
        if (icaltime_is_null_time(time) || window.afterWall(time))
            break;
        if (window.beforeWall(time))
            continue;
        const QDateTime start = reader.moment(time, series.tzid);
        if (!start.isValid())
            continue;
        if (start >= window.to || (until && start > *until) || instances.size() >= maxOccurrences)
            break;
        if (start >= window.earliest && start != series.moment)
            instances.append({start, wallSeconds(time)});
    }
}

// An extra date of a timed series is on that day of the series' own clock, at its time of day.
std::optional<Instance> extraInstance(const ExtraDate& date, icalproperty* property, const SeriesStart& series,
                                      const TimeReader& reader) {
    const bool onSeriesClock = date.start.is_date && !series.allDay();
    const icaltimetype written = onSeriesClock ? onDayOf(series.wall, date.start) : date.start;
    const QString tzid = onSeriesClock ? series.tzid : tzidOf(property);
    const QDateTime start = reader.moment(written, tzid);
    if (!start.isValid())
        return std::nullopt;
    return Instance{start, wallOnSeriesClock(written, tzid, start, series, reader)};
}

void addExtraStarts(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                    const Window& window, Starts& found) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const ExtraDate date = extraDateOf(p);
        // A period may begin before the window and reach into it.
        if (icaltime_is_null_time(date.start) || window.beforeWall(date.end.value_or(date.start)) ||
            window.afterWall(date.start))
            continue;
        const std::optional<Instance> instance = extraInstance(date, p, series, reader);
        if (!instance)
            continue;
        found.instances.append(*instance);
        if (date.end)
            found.periodEnds.insert(instance->start.toMSecsSinceEpoch(),
                                    std::max(instance->start, reader.moment(*date.end, tzidOf(p))));
    }
}

void sortByStart(QList<Instance>& instances) {
    std::stable_sort(instances.begin(), instances.end(),
                     [](const Instance& a, const Instance& b) { return a.start < b.start; });
    instances.erase(std::unique(instances.begin(), instances.end(),
                                [](const Instance& a, const Instance& b) { return a.start == b.start; }),
                    instances.end());
}

// The first instance of the rule after `after` that is no member of `excluded` and comes no
// later than `bound`, and how many of the rule's instances come before it.
struct RuleNext {
    std::optional<Instance> instance;
    int before = 0;
    std::optional<int> count;
};

RuleNext ruleNextAfter(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                       const QDateTime& after, const SetMembers& excluded, const std::optional<QDateTime>& bound) {
    RuleNext found;
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    icalrecurrencetype rule = property ? icalproperty_get_rrule(property) : icalrecurrencetype{};
    if (!property || rule.freq == ICAL_NO_RECURRENCE)
        return found;
    if (rule.count > 0)
        found.count = rule.count;
    const std::optional<QDateTime> until = takeUtcUntil(rule, series.allDay());
    const Steps next = stepsOf(rule, series.wall, std::nullopt);
    RuleBudget budget(series.uid);
    while (next && budget.step()) {
        const icaltimetype time = next();
        if (icaltime_is_null_time(time))
            break;
        const QDateTime start = reader.moment(time, series.tzid);
        if (!start.isValid())
            continue;
        if ((until && start > *until) || (bound && start > *bound))
            break;
        if (start <= after || isMember(excluded, start, series, reader)) {
            ++found.before;
            continue;
        }
        found.instance = Instance{start, wallSeconds(time)};
        break;
    }
    return found;
}

// The instances a COUNT leaves from the rule's instance on, were it the new DTSTART.
std::optional<int> countLeft(const RuleNext& found) {
    return found.count ? std::optional(*found.count - found.before) : std::nullopt;
}

QDateTime earliestMoment() {
    return QDateTime(QDate(1800, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QDateTime latestMoment() {
    return QDateTime(QDate(9999, 12, 1), QTime(0, 0), QTimeZone::utc());
}

}

namespace RecurrenceSet {

Window::Window(const SeriesStart& series, qint64 longestMs, const QDateTime& from, const QDateTime& end)
    : earliest(from.addMSecs(-longestMs)), to(end) {
    wallEarliest = wallAt(earliest.addDays(-3), series.wall);
    wallLatest = wallAt(end.addDays(3), series.wall);
}

QList<QPair<bool, QDateTime>> excludedTimes(icalcomponent* component, const SeriesStart& series,
                                            const TimeReader& reader, const Window& window) {
    QList<QPair<bool, QDateTime>> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        icaltimetype time = icalproperty_get_exdate(p);
        QString tzid = tzidOf(p);
        if (icaltime_is_null_time(time) || window.beforeWall(time) || window.afterWall(time))
            continue;
        if (series.floating() && !time.is_date) {
            time.zone = nullptr;
            tzid.clear();
        }
        const QDateTime moment = reader.moment(time, tzid);
        if (moment.isValid())
            found.append({bool(time.is_date), moment});
    }
    return found;
}

bool isMember(const SetMembers& members, const QDateTime& start, const SeriesStart& series, const TimeReader& reader) {
    const icaltimetype wall = reader.wallOf(start, series.wall, series.tzid);
    return members.matches(start, QDate(wall.year, wall.month, wall.day));
}

SetMembers excludedMembers(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                           const Window& window) {
    SetMembers excluded;
    for (const auto& [dateOnly, moment] : excludedTimes(component, series, reader, window))
        excluded.add(moment, dateOnly);
    return excluded;
}

Starts starts(icalcomponent* component, const SeriesStart& series, const TimeReader& reader, const Window& window) {
    Starts found{{Instance{series.moment, wallSeconds(series.wall)}}, {}};
    RuleBudget budget(series.uid);
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        if (rule.freq < ICAL_DAILY_RECURRENCE)
            addSubDailyStarts(rule, series, reader, window, budget, found.instances);
        else if (listsTimesOfDay(rule, series))
            addTimesOfDayStarts(rule, series, reader, window, budget, found.instances);
        else if (rule.freq != ICAL_NO_RECURRENCE)
            addRuleStarts(rule, series, reader, window, budget, found.instances);
    }
    addExtraStarts(component, series, reader, window, found);
    sortByStart(found.instances);
    return found;
}

std::optional<Next> nextAfter(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                              const QDateTime& after) {
    const Window window(series, 0, after, latestMoment());
    const SetMembers excluded = excludedMembers(component, series, reader, window);
    Starts extra;
    addExtraStarts(component, series, reader, window, extra);
    // DTSTART is an instance whether the rule gives it or not.
    if (series.moment > after)
        extra.instances.append({series.moment, wallSeconds(series.wall)});
    sortByStart(extra.instances);
    std::optional<Instance> firstExtra;
    for (const Instance& instance : extra.instances)
        if (!firstExtra && instance.start > after && !isMember(excluded, instance.start, series, reader))
            firstExtra = instance;
    const RuleNext fromRule = ruleNextAfter(component, series, reader, after, excluded,
                                            firstExtra ? std::optional(firstExtra->start) : std::nullopt);
    if (fromRule.instance)
        return Next{*fromRule.instance, countLeft(fromRule), true};
    if (firstExtra && firstExtra->start == series.moment)
        return Next{*firstExtra, std::nullopt, true};
    if (firstExtra)
        return Next{*firstExtra, std::nullopt, false};
    return std::nullopt;
}

std::optional<Next> nextOnRule(icalcomponent* component, const SeriesStart& series, const TimeReader& reader,
                               const QDateTime& after) {
    const Window window(series, 0, after, latestMoment());
    const RuleNext fromRule =
        ruleNextAfter(component, series, reader, after, excludedMembers(component, series, reader, window), {});
    if (!fromRule.instance)
        return std::nullopt;
    return Next{*fromRule.instance, countLeft(fromRule), true};
}

std::optional<SeriesStart> todoSeries(icalcomponent* todo, const TimeReader& reader) {
    icalproperty* base = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    if (!base)
        base = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!base)
        return std::nullopt;
    SeriesStart series;
    series.wall = icalvalue_get_datetime(icalproperty_get_value(base));
    series.tzid = tzidOf(base);
    series.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
    series.moment = icaltime_is_null_time(series.wall) ? QDateTime() : reader.moment(series.wall, series.tzid);
    return series.moment.isValid() ? std::optional(series) : std::nullopt;
}

Instance firstInstance(icalcomponent* component, const SeriesStart& series, const TimeReader& reader) {
    Instance first{series.moment, wallSeconds(series.wall)};
    // An excluded DTSTART is no instance: the set begins with the next one.
    if (icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY)) {
        const Window atStart(series, 0, series.moment, series.moment.addSecs(1));
        if (isMember(excludedMembers(component, series, reader, atStart), series.moment, series, reader))
            if (const std::optional<Next> next = nextAfter(component, series, reader, series.moment))
                first = next->instance;
    }
    if (!icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY))
        return first;
    const Window window(series, 0, earliestMoment(), series.moment);
    const SetMembers excluded = excludedMembers(component, series, reader, window);
    Starts extra;
    addExtraStarts(component, series, reader, window, extra);
    for (const Instance& instance : extra.instances)
        if (instance.start < first.start && !isMember(excluded, instance.start, series, reader))
            first = instance;
    return first;
}

std::optional<QDateTime> extraStart(icalproperty* rdate, const SeriesStart& series, const TimeReader& reader) {
    const ExtraDate date = extraDateOf(rdate);
    if (icaltime_is_null_time(date.start))
        return std::nullopt;
    const std::optional<Instance> instance = extraInstance(date, rdate, series, reader);
    return instance ? std::optional(instance->start) : std::nullopt;
}

qint64 wallOnSeriesClock(const icaltimetype& written, const QString& tzid, const QDateTime& moment,
                         const SeriesStart& series, const TimeReader& reader) {
    const bool sameClock = written.is_date == series.wall.is_date &&
                           icaltime_is_utc(written) == icaltime_is_utc(series.wall) && tzid == series.tzid;
    return wallSeconds(sameClock ? written : reader.wallOf(moment, series.wall, series.tzid));
}

}

