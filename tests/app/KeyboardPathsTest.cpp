#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "ui/FocusRing.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/ChatFrame.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/SavedChatRow.h"
#include "ui/chat/VoiceControls.h"
#include "ui/memory/ArchiveView.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/Tile.h"
#include "ui/memory/WindowDetailView.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace ChatFrame;

namespace {

ChatAttachment attachment(const QString& name) {
    return {.name = name, .kind = ChatAttachment::Kind::text, .text = QStringLiteral("Inhalt")};
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Presses `key` until `reached` holds for the focused widget, at most `presses` times.
bool pressUntil(Qt::Key key, const std::function<bool(QWidget*)>& reached, int presses = 30) {
    for (int i = 0; i < presses; ++i) {
        if (focused() && reached(focused()))
            return true;
        QTest::keyClick(focused(), key);
    }
    return focused() && reached(focused());
}

// Without a window manager nothing activates a new window on its own.
bool activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return window->isAncestorOf(QApplication::focusWidget()); });
}

QStringList pendingNames(ChatModel& model) {
    QStringList names;
    for (const ChatAttachment& waiting : model.pending())
        names.append(waiting.name);
    return names;
}

// The whole window, shown and active, over an empty memory, with the keyboard's focus ring.
class KeyboardPaths : public FrameTest {
protected:
    KeyboardPaths() {
        FocusRing::install();
        root.resize(760, 760);
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    }

    ChatView& chat() { return *root.chatView(); }

    RootView root;
};

}

// Each chip takes the focus in turn and shows the ring; Delete, Backspace and Space take the
// focused one off, and the focus goes to the next chip, or back to the input after the last.
TEST_F(KeyboardPaths, AChipIsReachedAndRemovedByTheKeyboard) {
    chat().model().setPending({attachment(QStringLiteral("a.txt")), attachment(QStringLiteral("b.csv")),
                               attachment(QStringLiteral("c.pdf"))});
    MessageField* input = chat().inputBar()->field();
    input->setFocus(Qt::OtherFocusReason);
    const auto chipNamed = [this](const QString& name) {
        return [this, name](QWidget* widget) {
            auto* chip = qobject_cast<AttachmentChip*>(widget);
            if (!chip)
                return false;
            const qsizetype at = chat().inputBar()->attachmentChips().indexOf(chip);
            return at >= 0 && chat().model().pending().at(at).name == name;
        };
    };

    ASSERT_TRUE(pressUntil(Qt::Key_Backtab, chipNamed(QStringLiteral("c.pdf"))));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    QTest::keyClick(focused(), Qt::Key_Backtab);
    ASSERT_TRUE(chipNamed(QStringLiteral("b.csv"))(focused()));
    QTest::keyClick(focused(), Qt::Key_Delete);
    EXPECT_EQ(pendingNames(chat().model()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.pdf")}));
    ASSERT_TRUE(chipNamed(QStringLiteral("c.pdf"))(focused())) << "the focus goes to the next chip";
    EXPECT_EQ(FocusRing::ringedWidget(), focused());

    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(pendingNames(chat().model()), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(focused(), input) << "after the last chip the focus goes back to the input";

    ASSERT_TRUE(pressUntil(Qt::Key_Backtab, chipNamed(QStringLiteral("a.txt"))));
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_TRUE(chat().model().pending().isEmpty());
    EXPECT_EQ(focused(), input);
}

// In the saved-chats sheet the arrows reach the rows, which show the ring; Delete asks the
// question the mouse's Delete asks, and Return opens the focused chat and closes the sheet.
TEST_F(KeyboardPaths, ASavedChatIsOpenedAndDeletedByTheKeyboard) {
    for (const char* question : {"Erster", "Zweiter", "Dritter"})
        ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QString::fromUtf8(question)),
                                                         ChatMessage(false, QStringLiteral("Antwort"))}, {});
    chat().header()->historyButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Space);
    ChatHistoryView* sheet = chat().historyView();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(activate(sheet));

    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), sheet->rows().at(0)) << focused()->metaObject()->className() << " "
                                              << focused()->objectName().toStdString();
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(focused(), sheet->rows().at(1));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    const QUuid second = sheet->rows().at(1)->chat().id;
    const QUuid third = sheet->rows().at(2)->chat().id;

    QTest::keyClick(focused(), Qt::Key_Delete);
    QPointer<QMessageBox> question = confirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Delete chat?"));
    EXPECT_EQ(question->informativeText(), ChatHistoryView::consequences({second}));
    QAbstractButton* remove = buttonOf(question, QMessageBox::DestructiveRole);
    ASSERT_TRUE(activate(question));
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == remove; }, 5));
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChatHistory::shared().chats().size() == 2; }));
    for (const SavedChat& kept : ChatHistory::shared().chats())
        EXPECT_NE(kept.id, second);

    ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
    ASSERT_TRUE(activate(sheet));
    EXPECT_EQ(focused(), sheet->rows().at(1)) << "the focus stays in the list, on the row now in the deleted one's place";
    EXPECT_EQ(sheet->rows().at(1)->chat().id, third);
    QTest::keyClick(focused(), Qt::Key_Up);
    ASSERT_EQ(focused(), sheet->rows().first());
    const QUuid first = sheet->rows().first()->chat().id;
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(chat().model().chatID(), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat().historyView() == nullptr; }));
}

// The core-knowledge tab's tiles are in the tab chain; Return opens the core knowledge's
// editor, Space the archive.
TEST_F(KeyboardPaths, TheMemoryTilesOpenWithReturnAndSpace) {
    ContextStore::shared().ensureCore();
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    auto* memory = qobject_cast<ContextView*>(root.widget(RootView::coreKnowledgeTab));
    ASSERT_NE(memory, nullptr);
    QApplication::processEvents();
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    const auto tileNamed = [](const char* name) {
        return [name](QWidget* widget) { return widget->objectName() == QLatin1String(name); };
    };

    ASSERT_TRUE(pressUntil(Qt::Key_Tab, tileNamed("coreCard")));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_NE(qobject_cast<WindowDetailView*>(memory->currentPage()), nullptr);

    root.setCurrentIndex(RootView::chatTab);
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    ASSERT_EQ(memory->currentPage(), memory->root());
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, tileNamed("archiveCard")));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_NE(qobject_cast<ArchiveView*>(memory->currentPage()), nullptr);
}

// After a click on an example prompt, Return sends it.
TEST_F(KeyboardPaths, ReturnSendsAnExamplePromptThatWasClicked) {
    scripted->queueReply(QStringLiteral("Sonnig."));
    QPushButton* example = chat().emptyState()->exampleButtons().first();
    QTest::mouseClick(example, Qt::LeftButton);
    ASSERT_EQ(chat().model().input(), example->text());

    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().messages().isEmpty(); }));
    EXPECT_EQ(chat().model().messages().first().text, example->text());
    EXPECT_TRUE(chat().model().messages().first().isUser());
    // A turn must not outlive its window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chat().model().isBusy(); }, 10000));
}

// Tab runs through the bar's controls left to right, and Return presses a focused round
// button as Space does.
TEST_F(KeyboardPaths, TheBarsRoundButtonsAreReachedInOrderAndPressedWithReturn) {
    chat().model().setInput(QStringLiteral("Hallo"));
    InputBar* bar = chat().inputBar();
    VoiceControls* voice = chat().voiceControls();
    bar->field()->setFocus(Qt::OtherFocusReason);
    const QList<QWidget*> order{voice->micButton(), voice->talkButton(), bar->sendButton()};
    for (QWidget* next : order) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next) << next->objectName().toStdString();
    }
    ASSERT_TRUE(pressUntil(Qt::Key_Backtab, [&](QWidget* widget) { return widget == bar->attachButton(); }));
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), bar->scanButton());

    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->scanMenu()->isVisible(); }));
    bar->scanMenu()->close();

    scripted->queueReply(QStringLiteral("Hallo!"));
    bar->sendButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().messages().isEmpty(); }));
    EXPECT_EQ(chat().model().messages().first().text, QStringLiteral("Hallo"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chat().model().isBusy(); }, 10000));
}
