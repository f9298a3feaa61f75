#include "engine/ChatModel.h"
#include "support/QtPrinters.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QList<ChatMessage> conversation(int exchanges) {
    QList<ChatMessage> messages;
    for (int i = 0; i < exchanges; ++i) {
        messages.append(ChatMessage(true, QStringLiteral("Frage %1").arg(i)));
        messages.append(ChatMessage(false, QStringLiteral("Antwort %1 mit etwas mehr Text, damit die Zeile Platz braucht.").arg(i)));
    }
    return messages;
}

// Whether the bottom of the last row is at the bottom of the visible part of the list.
bool lastRowAtBottom(const MessageList& list) {
    const MessageRow* last = list.rows().last();
    const int bottomInView = last->geometry().bottom() - list.verticalScrollBar()->value();
    const int viewHeight = list.viewport()->height();
    return bottomInView <= viewHeight && bottomInView > viewHeight - 30;
}

QList<QUuid> rowIDs(const MessageList& list) {
    QList<QUuid> ids;
    for (const MessageRow* row : list.rows())
        ids.append(row->messageID());
    return ids;
}

QList<QUuid> messageIDs(const ChatModel& model) {
    QList<QUuid> ids;
    for (const ChatMessage& message : model.messages())
        ids.append(message.id());
    return ids;
}

}

TEST(MessageList, RowsFollowTheConversationAndKeepTheirIdentity) {
    ChatModel model;
    MessageList list(model);
    QList<ChatMessage> messages = conversation(2);
    model.setMessages(messages);
    EXPECT_EQ(rowIDs(list), messageIDs(model));
    MessageRow* const firstAnswer = list.row(messages.at(1).id());

    messages.removeAt(0);
    messages.append(ChatMessage(true, QStringLiteral("Neu")));
    model.setMessages(messages);
    EXPECT_EQ(rowIDs(list), messageIDs(model));
    EXPECT_EQ(list.row(messages.at(0).id()), firstAnswer);

    model.reset();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.findChildren<MessageRow*>().isEmpty());
}

TEST(MessageList, TheErrorAndTheMemoryStatusShowWhileTheyAreSet) {
    ChatModel model;
    MessageList list(model);
    EXPECT_EQ(list.errorText(), QString());
    EXPECT_EQ(list.statusText(), QString());
    model.setError(QStringLiteral("Das Modell ist nicht verfügbar."));
    model.setContextStatus(QStringLiteral("Kontext geladen: Allgemein"));
    EXPECT_EQ(list.errorText(), QStringLiteral("Das Modell ist nicht verfügbar."));
    EXPECT_EQ(list.statusText(), QStringLiteral("Kontext geladen: Allgemein"));
    model.reset();
    EXPECT_EQ(list.errorText(), QString());
    EXPECT_EQ(list.statusText(), QString());
}

// A long chat shown in a small window, settled at its top.
class ShownLongChat : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(420, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(300);
    }

    // The conversation is there before the list: opening a chat scrolls nowhere.
    static ChatModel& holding(ChatModel& model, const QList<ChatMessage>& messages) {
        model.setMessages(messages);
        return model;
    }

    ChatModel model;
    MessageList list{holding(model, conversation(12))};
};

TEST_F(ShownLongChat, OnlyAChangeOfTheConversationScrollsToItsEnd) {
    QScrollBar* bar = list.verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_GT(bar->maximum(), 0);

    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(true, QStringLiteral("Noch eine Frage")));
    model.setMessages(grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000)) << bar->value() << " of " << bar->maximum();

    // The last text growing (a streaming answer) follows as well.
    bar->setValue(0);
    grown.last().text += QStringLiteral("\nund\nnoch\nmehr\nZeilen");
    model.setMessages(grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000)) << bar->value() << " of " << bar->maximum();
}

// The error of a turn sits below the last row: in a long chat it must scroll into view.
TEST_F(ShownLongChat, ANewErrorScrollsIntoView) {
    ASSERT_EQ(list.verticalScrollBar()->value(), 0);

    model.setError(QStringLiteral("Das lokale Sprachmodell ist nicht verfügbar: keine Modelldatei gefunden."));

    QWidget* errorText = list.findChild<QWidget*>(QStringLiteral("errorText"));
    ASSERT_NE(errorText, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect inViewport(errorText->mapTo(list.viewport(), QPoint(0, 0)), errorText->size());
            return list.viewport()->rect().contains(inViewport);
        },
        2000))
        << list.verticalScrollBar()->value() << " of " << list.verticalScrollBar()->maximum();
}
