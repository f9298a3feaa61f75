/*
 * Checks how TimeReader turns written iCalendar times into instants and back. Each test builds a
 * reader from a calendar, or null, and the user's zone, then gives it times parsed by libical with
 * the zone name beside them. Expected values are mostly UTC, which works because QDateTime
 * compares instants whatever zone each side is in.
 */
#include "platform/calendar/TimeReader.h"

#include "platform/calendar/IcalTree.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text carries no zone name, only a final Z for UTC, so callers pass the TZID separately.
icaltimetype written(const char* text) {
    return icaltime_from_string(text);
}

QDateTime utc(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

}

// A time the clocks skip is read with the offset before the change, one they repeat is the earlier.
TEST(TimeReader, ReadsWrittenTimesAsCalendarFilesMeanThem) {
    const TimeReader reader{nullptr, QTimeZone("Asia/Tokyo")};
    // In Berlin, 02:30 on 28 March is skipped and read at +01:00, giving 01:30 UTC. On 31 October
    // it comes twice, and the earlier at +02:00 gives 00:30 UTC. An invalid expected value means
    // the zone name must not resolve.
    const struct {
        const char* time;
        QString tzid;
        QDateTime expected;
    } cases[] = {
        {"20270328T023000", u"Europe/Berlin"_s, utc(2027, 3, 28, 1, 30)},
        {"20271031T023000", u"Europe/Berlin"_s, utc(2027, 10, 31, 0, 30)},
        {"20270314T023000", u"America/New_York"_s, utc(2027, 3, 14, 7, 30)},
        {"20271107T013000", u"America/New_York"_s, utc(2027, 11, 7, 5, 30)},
        {"20270314T023000", u"Asia/Tokyo"_s, utc(2027, 3, 13, 17, 30)},
        {"20270314T023000Z", QString(), utc(2027, 3, 14, 2, 30)},
        // Floating times and dates are the user's (here Tokyo's).
        {"20270314T023000", QString(), utc(2027, 3, 13, 17, 30)},
        {"20270314", QString(), utc(2027, 3, 13, 15)},
        {"20270314T023000", u"Nirgendwo/Stadt"_s, QDateTime()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " " + c.tzid.toStdString());
        const QDateTime moment = reader.moment(written(c.time), c.tzid);
        EXPECT_EQ(moment.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(moment, c.expected);
            // Equal instants do not prove this: the result must be in the user's zone, even for a
            // time written in Berlin's.
            EXPECT_EQ(moment.timeZone(), QTimeZone("Asia/Tokyo"));
        }
    }
}

TEST(TimeReader, DurationDaysAreDaysOfTheClockTheStartIsWrittenOn) {
    const TimeReader reader{nullptr, QTimeZone::utc()};
    const icaldurationtype oneDay = icaldurationtype_from_string("P1D");
    const icaldurationtype day = icaldurationtype_from_string("PT24H");
    // Berlin's clocks go forward in the night to 28 March: one calendar day there is 23 hours.
    const QDateTime start = utc(2027, 3, 27, 9);
    // The start is 10:00 in Berlin at +01:00. A calendar day later it is 10:00 at +02:00, so 08:00
    // UTC, while PT24H below ends at 09:00 UTC.
    EXPECT_EQ(reader.after(start, written("20270327T100000"), u"Europe/Berlin"_s, oneDay), utc(2027, 3, 28, 8));
    EXPECT_EQ(reader.after(start, written("20270327T100000"), u"Europe/Berlin"_s, day), utc(2027, 3, 28, 9));
    EXPECT_EQ(reader.after(start, written("20270327T090000Z"), QString(), oneDay), utc(2027, 3, 28, 9));
}

TEST(TimeReader, AFilesOwnZoneNamesItsTimes) {
    const IcalTree::Component calendar = IcalTree::parse(
        "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Büro\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:e\r\n"
        "DTSTART;TZID=Büro:20270314T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(calendar);
    // The reader gets a plain pointer into the calendar, which therefore has to outlive it.
    const TimeReader reader{calendar.get(), QTimeZone("America/New_York")};
    const QDateTime moment = reader.moment(written("20270314T100000"), u"Büro"_s);
    EXPECT_EQ(moment, utc(2027, 3, 14, 7));
    // The way back must use the file's zone too: 07:00 UTC is 10:00 at +03:00, but 03:00 in the
    // user's New York.
    const icaltimetype wall = reader.wallOf(moment, written("20270314T100000"), u"Büro"_s);
    EXPECT_EQ(QByteArray(icaltime_as_ical_string(wall)), "20270314T100000");
}
