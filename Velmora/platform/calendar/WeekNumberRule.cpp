/*
 * Expands a rule one calendar year at a time. next() refills a queue from instancesIn(), which
 * tests every day of the year with onListedDay(), gives each matching day its times and then
 * applies BYSETPOS. The queue must be in ascending order, because next() ends for good at the
 * first instance past UNTIL. The object holds the position, so a second pass needs a new one.
 */
#include "platform/calendar/WeekNumberRule.h"

#include "platform/calendar/RuleParts.h"

#include <algorithm>

using namespace RuleParts;

namespace {

// Weekdays and years repeat every 400 years: a rule without an instance in 400 of its years has none.
constexpr int yearsWithoutInstance = 400;

// The first day of week 1: the week (starting on `weekStart`) that holds at least four days of the year.
QDate weekOneStart(int year, int weekStart) {
    const QDate first(year, 1, 1);
    // Days from the week's start to 1 January; up to three leave at least four days in the new
    // year. With weeks from Monday, 1 January 2020 is a Wednesday: 2 days in, so week 1 starts on
    // 30 December 2019. 1 January 2021 is a Friday: 4 days in, so it starts on 4 January.
    const int intoWeek = (first.dayOfWeek() - weekStart + 7) % 7;
    const QDate start = first.addDays(-intoWeek);
    return intoWeek <= 3 ? start : start.addDays(7);
}

// libical's weekdays run from Sunday = 1; Qt's from Monday = 1.
int qtWeekday(int libicalWeekday) {
    return libicalWeekday == ICAL_SUNDAY_WEEKDAY ? 7 : libicalWeekday - 1;
}

// Lists end at the first unused slot or when the array is full. `negative` is the same value
// counted from the end: week 52 of 52 is also 52 - 52 - 1 = -1.
bool holds(const short* values, int size, int value, int negative) {
    for (int i = 0; i < size && values[i] != unused; ++i)
        if (values[i] == value || values[i] == negative)
            return true;
    return false;
}

// The values of a time part of the rule, else the start's.
QList<int> timeValues(const short* values, int size, int fallback) {
    QList<int> found;
    for (int i = 0; i < size && values[i] != unused; ++i)
        found.append(values[i]);
    if (found.isEmpty())
        found.append(fallback);
    // Sorted because a rule may list its times in any order, while BYSETPOS and UNTIL rely on
    // ascending instances.
    std::sort(found.begin(), found.end());
    return found;
}

}

// Without a WKST, weeks start on Monday. Years are stepped from DTSTART's own, so INTERVAL counts
// from there.
WeekNumberRule::WeekNumberRule(const icalrecurrencetype& rule, const icaltimetype& start)
    : m_rule(rule),
      m_start(start),
      m_weekStart(rule.week_start == ICAL_NO_WEEKDAY ? 1 : qtWeekday(rule.week_start)),
      m_year(start.year) {}

bool WeekNumberRule::applies(const icalrecurrencetype& rule) {
    return rule.freq == ICAL_YEARLY_RECURRENCE && rule.by_week_no[0] != unused;
}

// The days around New Year may belong to a neighbouring year's week. 1 January 2021 lies before 4
// January, where week 1 of 2021 starts, so it counts from 30 December 2019: 368 days / 7 + 1 is
// week 53 of 2020.
WeekNumberRule::Week WeekNumberRule::weekOf(QDate day, int weekStart) {
    int year = day.year();
    if (day >= weekOneStart(year + 1, weekStart))
        ++year;
    else if (day < weekOneStart(year, weekStart))
        --year;
    const QDate first = weekOneStart(year, weekStart);
    return {year, int(first.daysTo(day) / 7) + 1, int(first.daysTo(weekOneStart(year + 1, weekStart)) / 7)};
}

bool WeekNumberRule::onListedDay(QDate day) const {
    const Week week = weekOf(day, m_weekStart);
    if (!holds(m_rule.by_week_no, ICAL_BY_WEEKNO_SIZE, week.number, week.number - week.weeksInYear - 1))
        return false;
    // The parts that are present must all hold. A BYDAY entry counts by its weekday alone, any
    // position in it is ignored.
    if (m_rule.by_day[0] != unused) {
        bool weekday = false;
        for (int i = 0; i < ICAL_BY_DAY_SIZE && m_rule.by_day[i] != unused; ++i)
            weekday = weekday || qtWeekday(icalrecurrencetype_day_day_of_week(m_rule.by_day[i])) == day.dayOfWeek();
        if (!weekday)
            return false;
    }
    if (m_rule.by_month[0] != unused && !holds(m_rule.by_month, ICAL_BY_MONTH_SIZE, day.month(), day.month()))
        return false;
    if (m_rule.by_month_day[0] != unused &&
        !holds(m_rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, day.day(), day.day() - day.daysInMonth() - 1))
        return false;
    return m_rule.by_year_day[0] == unused ||
           holds(m_rule.by_year_day, ICAL_BY_YEARDAY_SIZE, day.dayOfYear(), day.dayOfYear() - day.daysInYear() - 1);
}

// Every instance the rule gives in one calendar year, in order, BYSETPOS applied.
QList<icaltimetype> WeekNumberRule::instancesIn(int year) const {
    const QList<int> hours = timeValues(m_rule.by_hour, ICAL_BY_HOUR_SIZE, m_start.hour);
    const QList<int> minutes = timeValues(m_rule.by_minute, ICAL_BY_MINUTE_SIZE, m_start.minute);
    const QList<int> seconds = timeValues(m_rule.by_second, ICAL_BY_SECOND_SIZE, m_start.second);
    QList<icaltimetype> found;
    // Days are taken by calendar year, not week year: 30 December 2019, in week 1 of 2020, is
    // found in the pass for 2019.
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        if (!onListedDay(day))
            continue;
        icaltimetype time = m_start;
        time.year = day.year();
        time.month = day.month();
        time.day = day.day();
        if (m_start.is_date) {
            found.append(time);
            continue;
        }
        for (const int hour : hours)
            for (const int minute : minutes)
                for (const int second : seconds) {
                    time.hour = hour;
                    time.minute = minute;
                    time.second = second;
                    found.append(time);
                }
    }
    if (m_rule.by_set_pos[0] == unused)
        return found;
    QList<icaltimetype> chosen;
    const int size = int(found.size());
    // Positions count from 1 at the front and from -1 at the back: of 7 instances, the last has i
    // = 6 and matches 7 or -1.
    for (int i = 0; i < size; ++i)
        if (holds(m_rule.by_set_pos, ICAL_BY_SETPOS_SIZE, i + 1, i - size))
            chosen.append(found[i]);
    return chosen;
}

icaltimetype WeekNumberRule::next() {
    while (!m_done && m_pending.isEmpty()) {
        if (m_year > 9999 || m_emptyYears > yearsWithoutInstance) {
            m_done = true;
            break;
        }
        // Instances before DTSTART are dropped after BYSETPOS, so they still take up positions in
        // the first year's set.
        for (const icaltimetype& time : instancesIn(m_year))
            if (icaltime_compare(time, m_start) >= 0)
                m_pending.append(time);
        m_emptyYears = m_pending.isEmpty() ? m_emptyYears + 1 : 0;
        // An INTERVAL below 1 counts as 1, or the loop would stay on the same year.
        m_year += std::max<int>(m_rule.interval, 1);
    }
    if (m_done)
        return icaltime_null_time();
    const icaltimetype time = m_pending.takeFirst();
    // An instance exactly at UNTIL is still given; a null UNTIL sets no end.
    const bool pastUntil = !icaltime_is_null_time(m_rule.until) && icaltime_compare(time, m_rule.until) > 0;
    // A COUNT of 0 sets no limit.
    if (pastUntil || (m_rule.count > 0 && m_emitted >= m_rule.count)) {
        m_done = true;
        return icaltime_null_time();
    }
    ++m_emitted;
    return time;
}
