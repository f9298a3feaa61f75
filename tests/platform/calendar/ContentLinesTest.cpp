/*
 * Checks how raw calendar text is cut into logical lines and how one line is taken apart or
 * rewritten. Unfolding joins continuation lines and drops empty ones, while the written form keeps
 * the original bytes beside the joined text. The value helpers then work on a single unfolded
 * line.
 */
#include "platform/calendar/ContentLines.h"

#include <gtest/gtest.h>

using namespace ContentLines;

TEST(ContentLines, UnfoldsLinesOfEveryEndAfterAByteOrderMark) {
    for (const QByteArray lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toPercentEncoding().toStdString());
        const QByteArray file = "\xEF\xBB\xBF" "BEGIN:VCALENDAR" + lineEnd + "SUMMARY:lang" + lineEnd + " und" + lineEnd +
                                "\tgefaltet" + lineEnd + lineEnd + "END:VCALENDAR";
        EXPECT_EQ(unfolded(file), (QList<QByteArray>{"BEGIN:VCALENDAR", "SUMMARY:langundgefaltet", "END:VCALENDAR"}));

        const QList<Line> lines = written(file);
        // The empty line is an entry of its own here, hence four against three above: the SUMMARY
        // entry keeps just the one line end that closes it.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0].text, "BEGIN:VCALENDAR");
        EXPECT_TRUE(lines[0].written.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(lines[1].text, "SUMMARY:langundgefaltet");
        EXPECT_EQ(lines[1].written, "SUMMARY:lang" + lineEnd + " und" + lineEnd + "\tgefaltet" + lineEnd);
    }
}

TEST(ContentLines, NestingDeeperThanLibicalFreesIsNoFile) {
    // Nine open components are refused even when BEGIN carries a parameter; twenty pairs in a row
    // pass, since depth counts and not number.
    const QByteArray deep = QByteArray("BEGIN;X=1:VEVENT\r\n").repeated(9) + QByteArray("END:VEVENT\r\n").repeated(9);
    EXPECT_FALSE(unfolded(deep));
    EXPECT_TRUE(unfolded(QByteArray("BEGIN:VEVENT\r\nEND:VEVENT\r\n").repeated(20)));
}

TEST(ContentLines, ValuesAreReadOnlyWhereLibicalReadsTheSame) {
    struct Case {
        QByteArray line;
        std::optional<QByteArray> value;
    };
    // The value starts after the first colon outside quotes, so the colon in "GMT+01:00 Berlin"
    // does not end the name part. A backslash or a quote in mid-parameter yields no value.
    const Case cases[] = {
        {"DTSTART:20261226T100000Z", "20261226T100000Z"},
        {"DTSTART;TZID=\"GMT+01:00 Berlin\":20261226T100000", "20261226T100000"},
        {"DESCRIPTION:a: b", "a: b"},
        {"DTSTART;X-A=foo\\:20991231T000000Z:20261226T100000Z", std::nullopt},
        {"DTSTART;X-A=fo\"o:1\":20261226T100000Z", std::nullopt},
        {"DTSTART", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArrayView> value = plainValueOf(c.line);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << c.line.toStdString();
        if (value && c.value) {
            EXPECT_EQ(value->toByteArray(), *c.value);
        }
    }
    EXPECT_EQ(nameOf("RRULE;X=1:FREQ=DAILY"), QByteArrayView("RRULE"));
    EXPECT_EQ(withValue("DUE;TZID=\"a:b\":20261220T100000", "20261227T100000"), "DUE;TZID=\"a:b\":20261227T100000");
}

TEST(ContentLines, AStrayUtcMarkOnADateLeavesTheDate) {
    const struct {
        QByteArray line;
        QByteArray expected;
    } cases[] = {
        {"DTSTART:20261216Z", "DTSTART;VALUE=DATE:20261216"},
        {"EXDATE;X-A=1:20261216Z,20261217Z", "EXDATE;VALUE=DATE;X-A=1:20261216,20261217"},
        {"DTSTART:20261216T100000Z", "DTSTART:20261216T100000Z"},
        {"SUMMARY:20261216Z", "SUMMARY:20261216Z"},
        {"DTSTART;VALUE=DATE-TIME:20261216Z", "DTSTART;VALUE=DATE-TIME:20261216Z"},
    };
    for (const auto& c : cases) {
        QByteArray line = c.line;
        dropStrayUtcMark(line);
        EXPECT_EQ(line, c.expected);
    }
}
