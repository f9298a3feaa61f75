/*
 * Checks what a new chat message holds before the chat fills it in, and that its identity comes
 * from its id and not its text. Attachment labels are the opposite case: they are plain values
 * that compare and hash by content.
 */
#include "engine/ChatMessage.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ChatMessage, StartsWithAFreshIdTheCurrentTimeAndNothingElse) {
    // The two readings bracket the construction, so the message's time can be checked without a
    // fixed clock.
    const QDateTime before = QDateTime::currentDateTime();
    const ChatMessage message(true, QStringLiteral("Wie wird das Wetter?"));
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_FALSE(message.id().isNull());
    EXPECT_TRUE(message.isUser());
    EXPECT_EQ(message.text, QStringLiteral("Wie wird das Wetter?"));
    EXPECT_GE(message.date, before);
    EXPECT_LE(message.date, after);
    EXPECT_FALSE(message.working);
    EXPECT_EQ(message.note, std::nullopt);
    EXPECT_EQ(message.table, std::nullopt);
    EXPECT_TRUE(message.tools.isEmpty());
    EXPECT_TRUE(message.attachments.isEmpty());
    EXPECT_TRUE(message.files.isEmpty());
    EXPECT_TRUE(message.coreSuggestions.isEmpty());
    EXPECT_TRUE(message.photoIDs.isEmpty());
    EXPECT_TRUE(message.imageData.isEmpty());
}

TEST(ChatMessage, TwoMessagesWithTheSameTextAreStillTwo) {
    const ChatMessage first(false, QStringLiteral("Hallo"));
    const ChatMessage second(false, QStringLiteral("Hallo"));

    EXPECT_NE(first.id(), second.id());
}

TEST(AttachmentLabel, EqualsAndHashesOverNameAndIcon) {
    const AttachmentLabel label{QStringLiteral("Rechnung.pdf"), QStringLiteral("doc.richtext")};
    const AttachmentLabel same{QStringLiteral("Rechnung.pdf"), QStringLiteral("doc.richtext")};
    const AttachmentLabel otherIcon{QStringLiteral("Rechnung.pdf"), QStringLiteral("photo")};
    // The same two strings in each other's place: a comparison that ignores which field holds
    // which would wrongly call it equal.
    const AttachmentLabel swapped{QStringLiteral("doc.richtext"), QStringLiteral("Rechnung.pdf")};

    EXPECT_EQ(label, same);
    // Equal labels must hash alike, or a QSet would keep both.
    EXPECT_EQ(qHash(label), qHash(same));
    EXPECT_NE(label, otherIcon);
    EXPECT_NE(label, swapped);
    // Four labels go in and three stay, because the second equals the first.
    EXPECT_EQ((QSet<AttachmentLabel>{label, same, otherIcon, swapped}).size(), 3);
}
