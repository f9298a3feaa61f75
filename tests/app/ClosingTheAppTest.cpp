#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/LlamaBackend.h"
#include "platform/store/DataFolder.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
bool streaming(const ChatModel& chat) {
    if (!chat.isBusy() || chat.messages().size() < 2)
        return false;
    const ChatMessage& answer = chat.messages().last();
    return !answer.isUser() && !answer.working && !answer.text.isEmpty();
}

// The window closed as the desktop closes it (Alt+F4), with the app's way out after it.
void closeAndQuit(RootView& root) {
    const auto stopModel = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &LanguageModelBackend::stopAll);
    QTimer::singleShot(0, &root, [&root] {
        root.close();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QObject::disconnect(stopModel);
}

QStringList texts(const QList<ChatMessage>& messages) {
    QStringList result;
    for (const ChatMessage& message : messages)
        result.append(message.text);
    return result;
}

QList<SavedMessage> savedOnDisk(const QUuid& chatID) {
    const ChatHistory reread(DataFolder::path(), ContextStore::shared());
    for (const SavedChat& chat : reread.chats()) {
        if (chat.id == chatID)
            return chat.messages;
    }
    return {};
}
}

// Closing the app while an answer streams ends the answer where it stands: the question and
// the text so far are saved, the model stops, and what the turn does afterwards reaches
// neither the chat nor the file.
TEST(ClosingTheApp, DuringAStreamingAnswerKeepsTheQuestionAndTheAnswerSoFar) {
    const auto backend = std::make_shared<LlamaBackend>(QStringLiteral(VELMORA_TINY_MODEL),
                                                        LlamaEngine::Settings{2, 4096, 2});
    LanguageModelBackend::install(backend);
    RootView root;
    ChatModel& chat = root.chatView()->model();
    chat.setUseTools(false);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));

    MessageField* field = root.chatView()->inputBar()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Tell me a long story about trees."));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streaming(chat); }, 120000)) << "no answer began to stream";

    closeAndQuit(root);
    const QList<ChatMessage> atClose = chat.messages();
    EXPECT_FALSE(chat.isBusy());
    ASSERT_EQ(atClose.size(), 2);
    EXPECT_EQ(atClose.first().text, QStringLiteral("Tell me a long story about trees."));
    EXPECT_FALSE(atClose.last().text.isEmpty());
    EXPECT_FALSE(atClose.last().working);

    const QList<SavedMessage> saved = savedOnDisk(chat.chatID());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved.first().isUser);
    EXPECT_EQ(saved.first().text, atClose.first().text);
    EXPECT_EQ(saved.last().text, atClose.last().text);

    // The stopped answer comes back as a failure of the turn; it must change nothing.
    QTest::qWait(500);
    EXPECT_EQ(texts(chat.messages()), texts(atClose));
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(savedOnDisk(chat.chatID()).last().text, atClose.last().text);
    EXPECT_FALSE(backend->availability().isAvailable());
}
