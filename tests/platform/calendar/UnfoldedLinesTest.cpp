#include "platform/calendar/UnfoldedLines.h"

#include "platform/calendar/ContentLines.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

// Read in place, the lines are the ones the copying reader gives, and the spans they are
// written in tile the file after any empty lines before the first: each later one begins a
// line that continues none.
TEST(UnfoldedLines, GivesTheUnfoldedLinesAndTheSpansTheyAreWrittenIn) {
    const QByteArray cases[] = {
        "BEGIN:VCALENDAR\r\nSUMMARY:lang\r\n und\r\n\tgefaltet\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\nSUMMARY:lang\n und\n\nEND:VCALENDAR",
        "BEGIN:VCALENDAR\rSUMMARY:lang\r und\r\rEND:VCALENDAR\r",
        "\r\n\r\n BEGIN:VCALENDAR\r\n und\r\n\r\n\r\n weiter\r\nEND:VCALENDAR\r\n\r\n",
        "BEGI\r\n N:VEVENT\r\nDTSTART:2026122\r\n 6\r\nEND:VEV\r\n ENT",
        "A:1\r\n\r\nB:2\r\n \r\n",
        "",
        "\r\n\n",
    };
    for (const QByteArray& file : cases) {
        SCOPED_TRACE(file.toPercentEncoding().toStdString());
        UnfoldedLines lines(file);
        QList<QByteArray> texts;
        qsizetype to = 0;
        while (lines.next()) {
            texts.append(lines.text().toByteArray());
            if (texts.size() == 1) {
                EXPECT_EQ(file.left(lines.writtenFrom()).trimmed(), QByteArray());
            } else {
                EXPECT_EQ(lines.writtenFrom(), to);
                EXPECT_NE(file.at(lines.writtenFrom()), ' ');
            }
            to = lines.writtenTo();
        }
        // The last line's span runs to the end; a file of empty lines has none.
        EXPECT_EQ(to, texts.isEmpty() ? 0 : file.size());
        EXPECT_EQ(texts, ContentLines::unfolded(file).value_or(QList<QByteArray>{"not read"}));
    }
}
