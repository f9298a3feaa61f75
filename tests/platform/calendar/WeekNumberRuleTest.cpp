/*
 * Checks yearly recurrence by week number in two ways: which week a day belongs to, and which
 * dates a parsed rule steps through from its start. For the dates, one helper builds an all-day
 * start and another draws from the rule until it yields a null time or a limit is reached. The
 * test of times draws from the rule directly, since that helper keeps dates alone.
 */
#include "platform/calendar/WeekNumberRule.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

QList<QDate> instances(const char* rule, const icaltimetype& start, int most = 50) {
    WeekNumberRule weeks(icalrecurrencetype_from_string(rule), start);
    QList<QDate> found;
    // The limit is tested after a time is drawn, so a rule without an end takes 51 draws for 50
    // dates and the last is dropped.
    for (icaltimetype time = weeks.next(); !icaltime_is_null_time(time) && found.size() < most; time = weeks.next())
        found.append(QDate(time.year, time.month, time.day));
    return found;
}

icaltimetype date(int year, int month, int day) {
    icaltimetype time = icaltime_null_date();
    time.year = year;
    time.month = month;
    time.day = day;
    return time;
}

}

TEST(WeekNumberRule, NumbersWeeksFromTheWeekWithFourDaysOfTheYear) {
    struct Case {
        QDate day;
        int weekStart;  // Monday = 1 … Sunday = 7
        WeekNumberRule::Week expected;
    };
    const Case cases[] = {
        {QDate(2025, 12, 29), 1, {2026, 1, 53}},  // 2026 begins on a Thursday: 53 weeks
        {QDate(2026, 12, 31), 1, {2026, 53, 53}},
        {QDate(2027, 1, 3), 1, {2026, 53, 53}},
        {QDate(2027, 1, 4), 1, {2027, 1, 52}},
        {QDate(2029, 12, 31), 1, {2030, 1, 52}},
        {QDate(2021, 1, 1), 1, {2020, 53, 53}},
        // From Sunday, 2027's week 1 begins on 3 January; 1 and 2 January lie in 2026's last week.
        {QDate(2027, 1, 2), 7, {2026, 52, 52}},
        {QDate(2027, 1, 3), 7, {2027, 1, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + " from weekday " + std::to_string(c.weekStart));
        const WeekNumberRule::Week week = WeekNumberRule::weekOf(c.day, c.weekStart);
        EXPECT_EQ(week.year, c.expected.year);
        EXPECT_EQ(week.number, c.expected.number);
        EXPECT_EQ(week.weeksInYear, c.expected.weeksInYear);
    }
}

TEST(WeekNumberRule, GivesOnlyTheRulesInstancesAndEnds) {
    // DTSTART (a Thursday) is no instance of the rule: it is not given.
    EXPECT_EQ(instances("FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO;COUNT=2", date(2026, 1, 1)),
              (QList<QDate>{QDate(2027, 1, 4), QDate(2028, 1, 3)}));
    // Negative numbers count back from the year's last week: -2 is week 52 in 2026, which has 53
    // weeks, but week 51 in 2027.
    EXPECT_EQ(instances("FREQ=YEARLY;BYWEEKNO=-2;BYDAY=SU;COUNT=3", date(2026, 1, 1)),
              (QList<QDate>{QDate(2026, 12, 27), QDate(2027, 12, 26), QDate(2028, 12, 24)}));
    // Weeks 1 and -1 give two Mondays a year and BYSETPOS=-1 keeps the later: for 2027, 27
    // December and not 4 January.
    EXPECT_EQ(instances("FREQ=YEARLY;BYWEEKNO=1,-1;BYDAY=MO;BYSETPOS=-1;COUNT=2", date(2026, 1, 1)),
              (QList<QDate>{QDate(2026, 12, 28), QDate(2027, 12, 27)}));
    // Week 53 never falls in June: the rule ends instead of searching for ever.
    EXPECT_TRUE(instances("FREQ=YEARLY;BYWEEKNO=53;BYMONTH=6", date(2026, 1, 1)).isEmpty());
}

TEST(WeekNumberRule, TimesComeFromTheRuleElseTheStart) {
    icaltimetype start = date(2026, 12, 28);
    start.is_date = 0;
    start.hour = 9;
    start.minute = 15;
    start.second = 0;
    // BYHOUR replaces the start's hour while its minute 15 stays, giving 09:15 and 18:15. The next
    // year with a week 53 is 2032, hence the jump in the third result.
    WeekNumberRule weeks(icalrecurrencetype_from_string("FREQ=YEARLY;BYWEEKNO=53;BYDAY=MO;BYHOUR=9,18"), start);
    QList<QByteArray> found;
    for (int i = 0; i < 3; ++i)
        found.append(icaltime_as_ical_string(weeks.next()));
    EXPECT_EQ(found, (QList<QByteArray>{"20261228T091500", "20261228T181500", "20321227T091500"}));
}
