/*
 * Bounds from above how many instances a rule can give in a year, without expanding it. The
 * periods its frequency has in a year are multiplied by the days its lists allow in one period and
 * by the listed times of day. The list helpers stop at libical's end marker or at the array's
 * size, since a full list has no marker.
 */
#include "platform/calendar/RuleParts.h"

#include <algorithm>
#include <limits>

using namespace RuleParts;

namespace {

// How many days the rule's weekdays name in a period: one each with a position, else `unpositioned`.
qint64 weekdaysOf(const icalrecurrencetype& rule, int unpositioned) {
    qint64 days = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != unused; ++i)
        days += icalrecurrencetype_day_position(rule.by_day[i]) != 0 ? 1 : unpositioned;
    return days;
}

// How many days of one month a monthly rule's day lists allow at most.
qint64 daysPerMonth(const icalrecurrencetype& rule) {
    const int monthDays = countOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    // A weekday without a position falls at most five times in a month: MO,1FR gives 5 + 1 = 6.
    const qint64 weekdays = weekdaysOf(rule, 5);
    if (monthDays == 0 && weekdays == 0)
        return 1;
    qint64 days = 31;
    if (monthDays > 0)
        days = std::min<qint64>(days, monthDays);
    if (weekdays > 0)
        days = std::min(days, weekdays);
    return days;
}

// How many days of one year a yearly rule's day lists allow at most; each list present bounds them.
qint64 daysPerYear(const icalrecurrencetype& rule) {
    const int months = countOf(rule.by_month, ICAL_BY_MONTH_SIZE);
    const int monthDays = countOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int yearDays = countOf(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
    const int weeks = countOf(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    const qint64 weekdays = weekdaysOf(rule, months > 0 ? 5 : 53);
    // With no day list, the start's own day gives one instance in each listed month, or one a
    // year.
    qint64 days = months > 0 ? months : 1;
    if (monthDays > 0 || yearDays > 0 || weeks > 0 || weekdays > 0)
        days = 366;
    if (monthDays > 0)
        days = std::min<qint64>(days, qint64(monthDays) * (months > 0 ? months : 12));
    if (yearDays > 0)
        days = std::min<qint64>(days, yearDays);
    if (weeks > 0)
        days = std::min<qint64>(days, qint64(weeks) * 7);
    // The weekdays were counted per month when months are listed: BYMONTH=1,2 with BYDAY=MO gives
    // 5 * 2 = 10.
    if (weekdays > 0)
        days = std::min<qint64>(days, weekdays * std::max(months, 1));
    return days;
}

}

namespace RuleParts {

int countOf(const short* values, int size) {
    int count = 0;
    while (count < size && values[count] != unused)
        ++count;
    return count;
}

bool listed(const short* values, int size, int value) {
    if (values[0] == unused)
        return true;
    for (int i = 0; i < size && values[i] != unused; ++i)
        if (values[i] == value)
            return true;
    return false;
}

qint64 firingsPerYear(const icalrecurrencetype& rule) {
    const auto orOne = [](int count) { return qint64(std::max(count, 1)); };
    qint64 periods = 1;
    qint64 days = 1;
    switch (rule.freq) {
    case ICAL_NO_RECURRENCE:
        return 0;
    case ICAL_YEARLY_RECURRENCE:
        days = daysPerYear(rule);
        break;
    case ICAL_MONTHLY_RECURRENCE: {
        const int months = countOf(rule.by_month, ICAL_BY_MONTH_SIZE);
        periods = months > 0 ? months : 12;
        days = daysPerMonth(rule);
        break;
    }
    case ICAL_WEEKLY_RECURRENCE:
        periods = 53;
        days = orOne(countOf(rule.by_day, ICAL_BY_DAY_SIZE));
        break;
    case ICAL_DAILY_RECURRENCE:
        periods = 366;
        break;
    default:
        // Frequencies within a day are not estimated; the largest value stands for no bound.
        return std::numeric_limits<qint64>::max();
    }
    qint64 perPeriod = days * orOne(countOf(rule.by_hour, ICAL_BY_HOUR_SIZE)) *
                       orOne(countOf(rule.by_minute, ICAL_BY_MINUTE_SIZE)) *
                       orOne(countOf(rule.by_second, ICAL_BY_SECOND_SIZE));
    // Set positions pick from the instances of one period, so they cap the product before the
    // periods multiply it: a monthly BYDAY=MO,TU with BYSETPOS=1 gives min(10, 1) * 12 = 12.
    if (const int positions = countOf(rule.by_set_pos, ICAL_BY_SETPOS_SIZE); positions > 0)
        perPeriod = std::min<qint64>(perPeriod, positions);
    return periods * perPeriod;
}

}
