/*
 * Checks that the kinds of an attachment translate to their raw strings and back and have the
 * right icons, and that equality covers identity as well as content.
 */
#include "documents/ChatAttachment.h"

#include <gtest/gtest.h>

TEST(ChatAttachment, KindsHaveTheirRawNamesAndIcons) {
    using Kind = ChatAttachment::Kind;
    struct Case {
        Kind kind;
        QString raw;
        QString icon;
    };
    const Case cases[] = {
        {Kind::text, "text", "doc.text"},
        {Kind::table, "table", "tablecells"},
        {Kind::pdf, "pdf", "doc.richtext"},
        {Kind::image, "image", "photo"},
        {Kind::document, "document", "doc.text.fill"},
    };
    for (const Case& c : cases) {
        // Only the kind is set here, so the icon has to follow from it without a name or text.
        EXPECT_EQ(ChatAttachment{.kind = c.kind}.icon(), c.icon);
        EXPECT_EQ(ChatAttachment::toString(c.kind), c.raw);
        EXPECT_EQ(ChatAttachment::kindFromString(c.raw), c.kind);
    }
    // The lookup respects case: "pdf" is a kind, "PDF" yields no value.
    EXPECT_EQ(ChatAttachment::kindFromString(QStringLiteral("PDF")), std::nullopt);
    EXPECT_EQ(ChatAttachment::maxChars, 5500);
}

TEST(ChatAttachment, EveryAttachmentIsItsOwnEvenWithTheSameContent) {
    const ChatAttachment first{.name = QStringLiteral("a.txt"), .text = QStringLiteral("Hallo")};
    const ChatAttachment second{.name = QStringLiteral("a.txt"), .text = QStringLiteral("Hallo")};
    // A copy keeps the id and so equals its source until a field changes, as the table does below.
    // The first two share name and text and differ by id.
    ChatAttachment copy = first;

    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, copy);
    copy.table = CSVTable{{QStringLiteral("a"), QStringLiteral("b")}, {}};
    EXPECT_NE(first, copy);
}
