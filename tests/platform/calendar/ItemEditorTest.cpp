/*
 * Checks edits to single items in iCalendar text by comparing the whole result, byte for byte,
 * with a copy of the fixture altered by hand. withProperties writes just the lines it is given,
 * while changed also stamps the item and, when its last argument is true, raises the sequence.
 * Both pick the item by component name and UID.
 */
#include "platform/calendar/ItemEditor.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Two items share the UID t, and only RECURRENCE-ID tells the override from its series.
const QByteArray file = "BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:t\nSUMMARY:Serie\nDUE:20261220T100000Z\nEND:VTODO\n"
                        "BEGIN:VTODO\nUID:t\nRECURRENCE-ID:20261227T100000Z\nSUMMARY:Einmal\nEND:VTODO\n"
                        "BEGIN:VTODO\nUID:u\nSUMMARY:Andere\nBEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\nEND:VTODO\n"
                        "END:VCALENDAR\n";

}

// Only the item's own lines change, in the file's own line breaks: not an overridden instance
// of it, not another item, not the lines of its alarm.
TEST(ItemEditor, SetsTheItemsOwnLinesAndNoOthers) {
    bool found = false;
    QByteArray expected = file;
    expected.replace("SUMMARY:Serie\n", "SUMMARY:Neu\n");
    // The series has no STATUS yet, so the new line goes in before its END:VTODO, whereas SUMMARY
    // is replaced in place.
    expected.replace("DUE:20261220T100000Z\nEND:VTODO\nBEGIN:VTODO\nUID:t\nRECURRENCE-ID",
                     "DUE:20261220T100000Z\nSTATUS:COMPLETED\nEND:VTODO\nBEGIN:VTODO\nUID:t\nRECURRENCE-ID");
    EXPECT_EQ(ItemEditor::withProperties(file, "VTODO", u"t"_s, {{"SUMMARY", "SUMMARY:Neu"}, {"STATUS", "STATUS:COMPLETED"}},
                                         &found),
              expected);
    EXPECT_TRUE(found);

    expected = file;
    // A line added to an item with an alarm must come before BEGIN:VALARM.
    expected.replace("SUMMARY:Andere\nBEGIN:VALARM", "SUMMARY:Andere\nSTATUS:COMPLETED\nBEGIN:VALARM");
    EXPECT_EQ(ItemEditor::withProperties(file, "VTODO", u"u"_s, {{"STATUS", "STATUS:COMPLETED"}}, &found), expected);
    EXPECT_EQ(ItemEditor::ownProperties(file, "VTODO", u"u"_s).value("TRIGGER"), QByteArray());

    // found is still true from the call before, so an unknown UID has to set it to false.
    EXPECT_EQ(ItemEditor::withProperties(file, "VTODO", u"fehlt"_s, {{"STATUS", "STATUS:COMPLETED"}}, &found), file);
    EXPECT_FALSE(found);
}

TEST(ItemEditor, AChangeRecordsItselfAndRaisesTheSequenceOnlyWhenTimesMove) {
    // New York is five hours behind UTC in December, so noon is written as 170000Z.
    const QDateTime now(QDate(2026, 12, 20), QTime(12, 0), QTimeZone("America/New_York"));
    QByteArray expected = file;
    // With no SEQUENCE in the item, the first raise gives 1.
    expected.replace("DUE:20261220T100000Z\n", "DUE:20261221T100000Z\nDTSTAMP:20261220T170000Z\n"
                                               "LAST-MODIFIED:20261220T170000Z\nSEQUENCE:1\n");
    EXPECT_EQ(ItemEditor::changed(file, "VTODO", u"t"_s, {{"DUE", "DUE:20261221T100000Z"}}, now, true),
              std::optional(expected));

    expected = file;
    expected.replace("SUMMARY:Serie\n", "SUMMARY:Neu\n");
    expected.replace("DUE:20261220T100000Z\n",
                     "DUE:20261220T100000Z\nDTSTAMP:20261220T170000Z\nLAST-MODIFIED:20261220T170000Z\n");
    EXPECT_EQ(ItemEditor::changed(file, "VTODO", u"t"_s, {{"SUMMARY", "SUMMARY:Neu"}}, now, false),
              std::optional(expected));
    // An unknown UID gives nullopt here, not the unchanged file as withProperties does.
    EXPECT_EQ(ItemEditor::changed(file, "VTODO", u"fehlt"_s, {}, now, false), std::nullopt);
}
