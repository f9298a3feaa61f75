/*
 * Checks which instance RecurrenceSet picks from a rule, its extra dates and its exclusions. A
 * helper wraps property lines in a calendar, has libical parse it and derives the series' start
 * from the DUE. The tests then hand the item and that start, with the same TimeReader, to the
 * functions under test. One test steps on from the start, the other from the first instance, which
 * can lie before it.
 */
#include "platform/calendar/RecurrenceSet.h"

#include "platform/calendar/IcalTree.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Series {
    IcalTree::Component root;
    // Points into the tree that root owns, so it is valid only as long as root is and is never
    // freed by itself.
    icalcomponent* item;
    SeriesStart start;
};

// The lines must hold a DUE, from which the whole start is taken, and must end in CRLF so that
// END:VTODO stands on its own line.
Series seriesOf(const QByteArray& lines, const TimeReader& reader) {
    Series series{IcalTree::parse("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n"),
                  nullptr, {}};
    series.item = icalcomponent_get_first_component(series.root.get(), ICAL_VTODO_COMPONENT);
    icalproperty* due = icalcomponent_get_first_property(series.item, ICAL_DUE_PROPERTY);
    series.start.wall = icalproperty_get_due(due);
    series.start.tzid = IcalTree::tzidOf(due);
    // Must match the UID written into the text above.
    series.start.uid = u"t"_s;
    // Comes last because it needs the wall time and zone name set before it: 10:00 on 20 December
    // in Asia/Tokyo becomes 01:00 UTC.
    series.start.moment = reader.moment(series.start.wall, series.start.tzid);
    return series;
}

}

// The instance after one of a set, from its rule and extra dates less its exclusions, and
// the count a rule has left from it on.
TEST(RecurrenceSet, TheNextInstanceComesFromTheWholeSet) {
    const TimeReader reader{nullptr, QTimeZone("Asia/Tokyo")};
    const QTimeZone tokyo("Asia/Tokyo");
    struct Case {
        const char* what;
        QByteArray lines;
        // Compared as an instant, so the RDATE 20261222T000000Z equals 09:00 in Tokyo. Empty means
        // that the set has no later instance.
        std::optional<QDateTime> expected;
        // Counts the instance found as well. COUNT=4 from 20 December gives the 20th to the 23rd;
        // the excluded 21st still uses up one, so at the 22nd two are left. Empty where the rule
        // has no COUNT or the instance is an extra date.
        std::optional<int> countLeft;
    };
    const Case cases[] = {
        {"the rule", "DUE;TZID=Asia/Tokyo:20261220T100000\r\nRRULE:FREQ=DAILY\r\n",
         QDateTime(QDate(2026, 12, 21), QTime(10, 0), tokyo), std::nullopt},
        {"an exclusion of the day", "DUE;TZID=Asia/Tokyo:20261220T100000\r\nRRULE:FREQ=DAILY;COUNT=4\r\nEXDATE;VALUE=DATE:20261221\r\n",
         QDateTime(QDate(2026, 12, 22), QTime(10, 0), tokyo), 2},
        // An extra date is none of the rule's: its count stays with the rule's own dates.
        {"an extra date first", "DUE;TZID=Asia/Tokyo:20261220T100000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20261222T000000Z\r\n",
         QDateTime(QDate(2026, 12, 22), QTime(9, 0), tokyo), std::nullopt},
        {"extra dates alone", "DUE:20261220T100000Z\r\nRDATE:20261201T100000Z,20261224T100000Z\r\n",
         QDateTime(QDate(2026, 12, 24), QTime(10, 0), QTimeZone::utc()), std::nullopt},
        {"an extra date after the count ran out",
         "DUE:20261220T100000Z\r\nRRULE:FREQ=DAILY;COUNT=1\r\nRDATE:20270101T100000Z\r\n",
         QDateTime(QDate(2027, 1, 1), QTime(10, 0), QTimeZone::utc()), std::nullopt},
        {"nothing left", "DUE:20261220T100000Z\r\nRRULE:FREQ=DAILY;UNTIL=20261220T100000Z\r\nRDATE:20261219T100000Z\r\n",
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Series series = seriesOf(c.lines, reader);
        ASSERT_TRUE(series.start.moment.isValid());

        // The limit is the start's own moment, and the start must not come back as its own
        // successor.
        const std::optional<RecurrenceSet::Next> next =
            RecurrenceSet::nextAfter(series.item, series.start, reader, series.start.moment);

        EXPECT_EQ(next.has_value(), c.expected.has_value());
        // A difference in presence is already reported above; this keeps an empty optional from
        // being read.
        if (next && c.expected) {
            EXPECT_EQ(next->instance.start, *c.expected);
            EXPECT_EQ(next->countLeft, c.countLeft);
        }
    }
}

// A to-do stands for the first instance of its set: an extra date before its start that no
// exclusion removes. From there on the start itself comes next, on its rule or not.
TEST(RecurrenceSet, AnExtraDateBeforeTheStartIsTheFirstInstance) {
    const TimeReader reader{nullptr, QTimeZone::utc()};
    const auto utc = [](int month, int day) {
        return QDateTime(QDate(2026, month, day), QTime(10, 0), QTimeZone::utc());
    };
    struct Case {
        const char* what;
        QByteArray lines;
        QDateTime first;
        QDateTime next;
    };
    // 20 December 2026 is a Sunday. In the last case the start is Tuesday the 22nd, which BYDAY=SU
    // does not give, yet it must follow the extra date of the 15th before any Sunday does.
    const Case cases[] = {
        {"no extra date", "DUE:20261220T100000Z\r\nRRULE:FREQ=WEEKLY\r\n", utc(12, 20), utc(12, 27)},
        {"one before the start", "DUE:20261220T100000Z\r\nRRULE:FREQ=WEEKLY\r\nRDATE:20261215T100000Z\r\n",
         utc(12, 15), utc(12, 20)},
        {"the earlier of two, on one line",
         "DUE:20261220T100000Z\r\nRRULE:FREQ=WEEKLY\r\nRDATE:20261216T100000Z,20261212T100000Z\r\n", utc(12, 12),
         utc(12, 16)},
        {"one excluded", "DUE:20261220T100000Z\r\nRRULE:FREQ=WEEKLY\r\nRDATE:20261215T100000Z\r\n"
                         "EXDATE:20261215T100000Z\r\n",
         utc(12, 20), utc(12, 27)},
        {"before a start off the rule", "DUE:20261222T100000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=SU\r\n"
                                        "RDATE:20261215T100000Z\r\n",
         utc(12, 15), utc(12, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Series series = seriesOf(c.lines, reader);

        const Instance first = RecurrenceSet::firstInstance(series.item, series.start, reader);
        // Continues from the first instance and not from the start: with an extra date on the 15th
        // the answer is the start on the 20th, while from the start it would be the 27th.
        const std::optional<RecurrenceSet::Next> next =
            RecurrenceSet::nextAfter(series.item, series.start, reader, first.start);

        EXPECT_EQ(first.start, c.first);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->instance.start, c.next);
    }
}
