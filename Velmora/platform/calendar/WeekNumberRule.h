#pragma once

#include <QDate>
#include <QList>
#include <libical/ical.h>

// A yearly rule with BYWEEKNO, expanded here: libical 3.0.16 loses the December days of a
// year's last week and adds a day after a December start in week 1. Weeks are numbered as
// ISO 8601 does, starting on the rule's WKST: week 1 is the first with four days of the
// year, a negative week counts from the year's last. A week number holds for every day of
// its week, whichever calendar year the day lies in; the years INTERVAL counts, BYMONTH,
// BYMONTHDAY, BYYEARDAY and BYSETPOS are calendar years, months and days. Without BYDAY the
// whole week is meant. DTSTART is an instance only when the rule gives it; COUNT counts
// instances, UNTIL is compared with the wall-clock times.
class WeekNumberRule {
public:
    WeekNumberRule(const icalrecurrencetype& rule, const icaltimetype& start);

    static bool applies(const icalrecurrencetype& rule);
    // The next instance in order, a null time after the last.
    icaltimetype next();

    // The number of the week the day lies in, counted in the week's own year, and how many weeks that year has.
    struct Week {
        int year;
        int number;
        int weeksInYear;
    };
    static Week weekOf(QDate day, int weekStart);

private:
    QList<icaltimetype> instancesIn(int year) const;
    bool onListedDay(QDate day) const;

    icalrecurrencetype m_rule;
    icaltimetype m_start;
    int m_weekStart;  // Monday = 1 … Sunday = 7
    int m_year;
    QList<icaltimetype> m_pending;
    int m_emitted = 0;
    int m_emptyYears = 0;
    bool m_done = false;
};
