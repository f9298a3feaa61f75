#include "app/RootView.h"
#include "app/SplashView.h"
#include "engine/AppSettings.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/StoredTheme.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorBubble.h"
#include "translator/TranslatorView.h"
#include "ui/Announcer.h"
#include "ui/FocusRing.h"
#include "ui/ThemePicker.h"
#include "ui/theme/AppTheme.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/ChatFrame.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/SavedChatRow.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/chat/VoiceControls.h"
#include "ui/memory/ArchiveView.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/Tile.h"
#include "ui/memory/WindowDetailView.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>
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

// Presses `key` until `reached` holds for the focused widget, at most `presses` times. As
// between a person's key presses, what was posted meanwhile (new rows showing) happens first.
bool pressUntil(Qt::Key key, const std::function<bool(QWidget*)>& reached, int presses = 30) {
    for (int i = 0; i < presses; ++i) {
        QApplication::processEvents();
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

// The archive holds "Erste", "Zweite" and "Dritte", and nothing else.
void archiveThreeExchanges() {
    ContextStore& store = ContextStore::shared();
    store.clearChats();
    for (const char* exchange : {"Erste", "Zweite", "Dritte"})
        store.archive(QString::fromUtf8(exchange));
}

QStringList archived() {
    QStringList texts;
    for (const MemoryEntry& entry : ContextStore::shared().entries()) {
        if (entry.kind == MemoryEntry::Kind::chat)
            texts.append(entry.text);
    }
    return texts;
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
// question the mouse's Delete asks, and Return opens the focused chat, closes the sheet and
// leaves the keyboard in the chat's input.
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

    ASSERT_EQ(focused(), sheet->rows().at(0)) << "the sheet opens on the newest chat, not on \"Delete all\": "
                                              << focused()->metaObject()->className() << " "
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().historyView() == nullptr; }));
    // The keyboard goes on in the chat it opened, not back on "Chats".
    ASSERT_TRUE(activate(&root));
    EXPECT_EQ(focused(), chat().inputBar()->field()) << focused()->metaObject()->className() << " "
                                                     << focused()->objectName().toStdString();
}

// With no saved chat the sheet opens on "Done", and Escape gives the keyboard back to the
// button that opened it.
TEST_F(KeyboardPaths, TheEmptySavedChatsSheetOpensOnDoneAndGivesTheFocusBack) {
    QToolButton* opener = chat().header()->historyButton();
    opener->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Return);
    ChatHistoryView* sheet = chat().historyView();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(activate(sheet));
    EXPECT_EQ(focused()->objectName(), QStringLiteral("done"));
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().historyView() == nullptr; }));
    ASSERT_TRUE(activate(&root));
    EXPECT_EQ(focused(), opener);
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

// From the tab bar, Tab reaches the settings button, Return opens the panel, Tab reaches a
// swatch with the ring; the arrows move along the swatches without choosing, Space and
// Return choose the focused one.
TEST_F(KeyboardPaths, TheThemeIsChosenByTheKeyboardAlone) {
    const ForgetTheme forget;
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    QToolButton* settings = chat().header()->settingsButton();
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == settings; }));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_NE(chat().settingsPanel(), nullptr);
    ThemePicker* picker = chat().settingsPanel()->findChild<ThemePicker*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == picker->swatchButton(0); }));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());

    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), picker->swatchButton(1));
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    EXPECT_EQ(AppTheme::storedRaw(), QString()) << "moving chooses nothing";
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(AppTheme::storedRaw(), QStringLiteral("amber"));
    EXPECT_TRUE(picker->swatchButton(1)->isChecked());

    QTest::keyClick(focused(), Qt::Key_Left);
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), picker->swatchButton(3)) << "the arrows go round the row";
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(AppTheme::storedRaw(), QStringLiteral("plum"));
    EXPECT_FALSE(picker->swatchButton(1)->isChecked());
    EXPECT_EQ(focused(), picker->swatchButton(3));
}

// The example prompts are in the tab chain after the input, with the ring; Return or Space
// puts one into the input, which takes the keyboard, and Return sends it.
TEST_F(KeyboardPaths, AnExamplePromptIsUsedByTheKeyboardAlone) {
    const QList<QPushButton*> examples = chat().emptyState()->exampleButtons();
    ASSERT_GE(examples.size(), 2);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QPushButton* example = key == Qt::Key_Return ? examples.at(0) : examples.at(1);
        chat().model().setInput(QString());
        root.tabBar()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == example; }, 60));
        EXPECT_EQ(FocusRing::ringedWidget(), example);
        QTest::keyClick(focused(), key);
        EXPECT_EQ(chat().model().input(), example->text());
        EXPECT_EQ(focused(), chat().inputBar()->field());
    }

    scripted->queueReply(QStringLiteral("Sonnig."));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().messages().isEmpty(); }));
    EXPECT_EQ(chat().model().messages().first().text, examples.at(1)->text());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chat().model().isBusy(); }, 10000));
}

// Tab typed itself into the system prompt and was saved; now it leaves the field, in the
// chat's panel and in the settings form alike, and nothing but the typed letters is stored.
TEST_F(KeyboardPaths, TabLeavesTheSystemPromptInThePanelAndTheForm) {
    chat().header()->settingsButton()->click();
    ASSERT_NE(chat().settingsPanel(), nullptr);
    const auto typeAndLeave = [](InstructionsField* field, const char* where) {
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), field) << where;
        field->moveCursor(QTextCursor::End);
        const QString before = AppSettings::shared().instructions();
        QTest::keyClicks(field, QStringLiteral("!"));
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_NE(focused(), field) << where;
        EXPECT_EQ(AppSettings::shared().instructions(), before + u'!') << where;
        EXPECT_FALSE(field->toPlainText().contains(u'\t')) << where;
    };
    typeAndLeave(chat().settingsPanel()->instructionsField(), "panel");

    chat().settingsPanel()->findChild<QToolButton*>(QStringLiteral("moreSettings"))->click();
    SettingsView* form = chat().settingsForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_TRUE(activate(form));
    typeAndLeave(form->instructionsField(), "form");
    form->close();
}

// Tab from the tab bar comes round to it again having reached every control the screen
// shows: nothing is skipped, and nothing holds the keyboard.
TEST_F(KeyboardPaths, TabReachesEveryControlOfEachScreenAndComesRound) {
    ContextStore::shared().ensureCore();
    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    chat().header()->settingsButton()->click();
    QApplication::processEvents();
    for (const int tab : {int(RootView::chatTab), int(RootView::coreKnowledgeTab), int(RootView::translatorTab)}) {
        root.setCurrentIndex(tab);
        QApplication::processEvents();
        QSet<QWidget*> expected;
        for (QWidget* widget : root.findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
                expected.insert(widget);
        }
        root.tabBar()->setFocus(Qt::OtherFocusReason);
        QSet<QWidget*> reached;
        for (int presses = 0; presses < 200; ++presses) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (focused() == root.tabBar())
                break;
            reached.insert(focused());
        }
        EXPECT_EQ(focused(), root.tabBar()) << "tab " << tab << ": Tab came not round";
        for (QWidget* missed : expected - reached - QSet<QWidget*>{root.tabBar()})
            ADD_FAILURE() << "tab " << tab << ": not reached " << missed->metaObject()->className() << " "
                          << missed->objectName().toStdString();
    }
}

// The translator's bubbles are read where they show, between the language bar and the field:
// made after the page, they came after all of it, before the tabs.
TEST_F(KeyboardPaths, TheTranslatorsBubblesAreReadBetweenTheLanguageBarAndTheField) {
    auto* translator = qobject_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    root.setCurrentIndex(RootView::translatorTab);
    for (const char* said : {"Guten Morgen", "Wo ist der Bahnhof?"}) {
        scripted->queueReply(QStringLiteral("Hej"));
        translator->typedField()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(focused(), QString::fromUtf8(said));
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !translator->model().busy(); }, 10000));
    }
    ASSERT_EQ(translator->model().turns().size(), 2);
    QApplication::processEvents();
    translator->clearButton()->setFocus(Qt::OtherFocusReason);
    qsizetype bubbles = 0;
    for (int presses = 0; presses < 20 && focused() != translator->typedField(); ++presses) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        bubbles += qobject_cast<TranslatorBubble*>(focused()->parentWidget()) ? 1 : 0;
    }
    EXPECT_EQ(focused(), translator->typedField());
    EXPECT_GE(bubbles, 2) << "the bubbles are read between the language bar and the field";
}

// Tab while the splash shows stays on it: Tab and Space opened the saved chats behind it.
// Escape and Return end it early, and the keyboard goes to the input.
TEST(KeyboardPathsSplash, TabStaysOnTheSplashAndEscapeOrReturnEndIt) {
    for (const Qt::Key ending : {Qt::Key_Escape, Qt::Key_Return}) {
        RootView root;
        root.resize(760, 760);
        root.showSplash();
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        SplashView* splash = root.splash();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), splash);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Shift})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), splash);
        EXPECT_EQ(root.chatView()->historyView(), nullptr);
        EXPECT_FALSE(splash->isFinished());

        QTest::keyClick(splash, ending);
        EXPECT_TRUE(splash->isFinished());
        EXPECT_EQ(root.splash(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), root.chatView()->inputBar()->field());
        EXPECT_EQ(root.chatView()->model().input(), QString());
        EXPECT_TRUE(root.chatView()->model().messages().isEmpty());
    }
}

// What the user types while the splash shows is not lost: the first key ends it, and it and
// every key after it reach the input.
TEST(KeyboardPathsSplash, TypingDuringTheSplashEndsItAndReachesTheInput) {
    RootView root;
    root.resize(760, 760);
    root.showSplash();
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    ASSERT_EQ(QApplication::focusWidget(), root.splash());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Wie wird das Wetter?"));

    EXPECT_EQ(root.splash(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), root.chatView()->inputBar()->field());
    EXPECT_EQ(root.chatView()->model().input(), QStringLiteral("Wie wird das Wetter?"));
    EXPECT_EQ(root.chatView()->historyView(), nullptr);
}

// After a note is added the keyboard stays in the note field; Escape leaves the editor and
// the focus is back on the card that opened it.
TEST_F(KeyboardPaths, TheNoteEditorKeepsTheKeyboardAndEscapeLeavesIt) {
    ContextStore::shared().ensureCore();
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    auto* memory = qobject_cast<ContextView*>(root.widget(RootView::coreKnowledgeTab));
    QApplication::processEvents();
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [](QWidget* widget) { return widget->objectName() == QLatin1String("coreCard"); }));
    QWidget* card = focused();
    QTest::keyClick(focused(), Qt::Key_Return);
    auto* editor = qobject_cast<WindowDetailView*>(memory->currentPage());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(focused(), editor->noteField()) << "the editor opens on the new note";

    QTest::keyClicks(focused(), QStringLiteral("Ich wohne in Lund"));
    QWidget* add = editor->findChild<QWidget*>(QStringLiteral("addButton"));
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == add; }, 5));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ContextStore::shared().notes(*ContextStore::shared().coreWindow()).size() == 1; }));
    EXPECT_EQ(focused(), editor->noteField()) << "the keyboard is back in the field for the next note";

    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return editor->noteDeleteButtons().contains(widget); }));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ContextStore::shared().notes(*ContextStore::shared().coreWindow()).isEmpty(); }));
    EXPECT_EQ(focused(), editor->noteField()) << "after the last note the field takes the keyboard";

    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(memory->currentPage(), memory->root());
    EXPECT_EQ(focused(), card);
}

// Deleting an archived exchange asks as deleting a saved chat does, and the keyboard stays
// in the list, on the exchange now in its place; the back button answers Return, and the
// archive opens on the newest exchange, not on "Delete all".
TEST_F(KeyboardPaths, AnArchivedExchangeIsDeletedAfterAskingAndTheFocusStaysInTheList) {
    archiveThreeExchanges();
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    auto* memory = qobject_cast<ContextView*>(root.widget(RootView::coreKnowledgeTab));
    QApplication::processEvents();
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [](QWidget* widget) { return widget->objectName() == QLatin1String("archiveCard"); }));
    QWidget* card = focused();
    QTest::keyClick(focused(), Qt::Key_Space);
    auto* archive = qobject_cast<ArchiveView*>(memory->currentPage());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(focused(), archive->firstFocus());
    EXPECT_NE(focused()->objectName(), QStringLiteral("deleteAll"));

    QPushButton* middle = archive->deleteButtons().at(1);
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == middle; }));
    QTest::keyClick(focused(), Qt::Key_Space);
    QPointer<QMessageBox> question = confirmation();
    ASSERT_NE(question, nullptr) << "deleting asks first";
    EXPECT_EQ(archived().size(), 3);
    ASSERT_TRUE(activate(question));
    EXPECT_NE(question->focusWidget(), buttonOf(question, QMessageBox::DestructiveRole));
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
    EXPECT_EQ(archived().size(), 3) << "Escape keeps the exchange";

    ASSERT_TRUE(activate(&root));
    ASSERT_EQ(focused(), archive->deleteButtons().at(1));
    QTest::keyClick(focused(), Qt::Key_Space);
    question = confirmation();
    ASSERT_NE(question, nullptr);
    QAbstractButton* remove = buttonOf(question, QMessageBox::DestructiveRole);
    ASSERT_TRUE(activate(question));
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == remove; }, 5));
    QTest::keyClick(focused(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return archived().size() == 2; }));
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("Erste"), QStringLiteral("Dritte")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
    ASSERT_TRUE(activate(&root));
    EXPECT_EQ(focused(), archive->deleteButtons().at(1)) << "on the exchange now in the deleted one's place";

    ASSERT_TRUE(pressUntil(Qt::Key_Backtab, [](QWidget* widget) { return widget->objectName() == QLatin1String("backButton"); }));
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(memory->currentPage(), memory->root());
    EXPECT_EQ(focused(), card);

    QTest::keyClick(focused(), Qt::Key_Space);
    archive = qobject_cast<ArchiveView*>(memory->currentPage());
    ASSERT_NE(archive, nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(memory->currentPage(), memory->root()) << "Escape leaves the archive";
    EXPECT_EQ(focused(), card);
}

// Return on either of the translator's send buttons sends the text and leaves the keyboard
// in the text field for the next one, not on whatever follows the disabled button.
TEST_F(KeyboardPaths, ReturnOnATranslatorSendButtonLeavesTheKeyboardInTheField) {
    root.setCurrentIndex(RootView::translatorTab);
    auto* translator = qobject_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    ASSERT_NE(translator, nullptr);
    for (const bool first : {true, false}) {
        scripted->queueReply(QStringLiteral("Hej"));
        translator->typedField()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(focused(), QStringLiteral("Hallo"));
        QPushButton* send = translator->sendButton(first);
        ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == send; }, 5));
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), translator->typedField()) << (first ? "first" : "second");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !translator->model().busy(); }, 10000));
        ASSERT_FALSE(translator->model().turns().isEmpty());
        EXPECT_EQ(translator->model().turns().last().fromFirst, first);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab change the tab wherever the keyboard is: on the controls of
// the window's header and of the tabs, in a wide window (the header beside the tabs) and a
// narrow one (the header above them).
TEST_F(KeyboardPaths, CtrlTabChangesTheTabFromEveryControl) {
    ContextStore::shared().ensureCore();
    auto* translator = qobject_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    struct Case {
        int tab;
        std::function<QWidget*()> control;
        const char* what;
    };
    const Case cases[] = {
        {RootView::chatTab, [&] { return root.findChild<QWidget*>(QStringLiteral("makerLogo")); }, "logo"},
        {RootView::chatTab, [&] { return root.findChild<QWidget*>(QStringLiteral("donation")); }, "donation"},
        {RootView::chatTab, [&] { return root.tabBar(); }, "tab bar"},
        {RootView::chatTab, [&] { return chat().header()->historyButton(); }, "saved chats"},
        {RootView::chatTab, [&] { return chat().header()->settingsButton(); }, "settings"},
        {RootView::chatTab, [&] { return chat().inputBar()->field(); }, "input"},
        {RootView::chatTab, [&] { return chat().voiceControls()->micButton(); }, "microphone"},
        {RootView::coreKnowledgeTab, [&] { return root.widget(RootView::coreKnowledgeTab)->findChild<QWidget*>(QStringLiteral("coreCard")); },
         "core card"},
        {RootView::translatorTab, [&] { return translator->typedField(); }, "translator field"},
        {RootView::translatorTab, [&] { return translator->firstPicker(); }, "translator language box"},
        {RootView::translatorTab, [&] { return translator->micButton(true); }, "translator microphone"},
        {RootView::translatorTab, [&] { return root.findChild<QWidget*>(QStringLiteral("makerLogo")); }, "logo"},
    };
    for (const int width : {760, RootView::minimumWidthPx}) {
        root.resize(width, 760);
        QApplication::processEvents();
        for (const Case& c : cases) {
            for (const bool forward : {true, false}) {
                root.setCurrentIndex(c.tab);
                QApplication::processEvents();
                QWidget* control = c.control();
                ASSERT_NE(control, nullptr) << c.what;
                control->setFocus(Qt::OtherFocusReason);
                ASSERT_EQ(focused(), control) << c.what << " at " << width;
                if (forward)
                    QTest::keyClick(control, Qt::Key_Tab, Qt::ControlModifier);
                else
                    QTest::keyClick(control, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                EXPECT_EQ(root.currentIndex(), (c.tab + (forward ? 1 : 2)) % 3)
                    << c.what << " at " << width << (forward ? ": Ctrl+Tab" : ": Ctrl+Shift+Tab");
            }
        }
    }
}

// Ctrl+Tab into a page puts the keyboard where the user goes on: where it was last in that
// page, or the first time where one writes; never on the first message of a long chat.
TEST_F(KeyboardPaths, CtrlTabEntersAPageWhereTheUserGoesOn) {
    AppSettings::shared().setUseTools(false);
    AppSettings::shared().setAutoUpdate(false);
    auto* translator = qobject_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    const auto ctrlTab = [] { QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier); };
    for (const char* turn : {"Erste", "Zweite", "Dritte"}) {
        scripted->queueReply(QStringLiteral("Antwort auf ") + QString::fromUtf8(turn));
        chat().model().setInput(QString::fromUtf8(turn));
        chat().model().send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().isBusy(); }, 10000));
    }
    chat().inputBar()->field()->setFocus(Qt::OtherFocusReason);
    // A screen reader names the control the keyboard comes to; the page is told.
    QStringList told;
    QList<std::pair<const Announcer*, QString>> notifications;
    for (const Announcer* announcer : root.findChildren<Announcer*>(Qt::FindDirectChildrenOnly)) {
        QObject::connect(announcer, &Announcer::said, &root, [&, announcer](const QString& text) {
            told.append(text);
            notifications.append({announcer, text});
        });
    }

    ctrlTab();
    ctrlTab();
    EXPECT_EQ(focused(), translator->typedField()) << "focus on " << focused();
    ctrlTab();
    EXPECT_EQ(focused(), chat().inputBar()->field()) << "focus on " << focused();
    EXPECT_EQ(told, (QStringList{root.tabText(RootView::coreKnowledgeTab), root.tabText(RootView::translatorTab),
                                 root.tabText(RootView::chatTab)}));
    // A screen reader behind by a page or two reads each notification as it was told.
    for (const auto& [announcer, text] : std::as_const(notifications))
        EXPECT_EQ(announcer->accessibleName(), text);

    QTest::keyClick(focused(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
    auto* newest = qobject_cast<QTextEdit*>(chat().messageList()->rows().last()->answerText());
    ASSERT_EQ(focused(), newest);
    // The place read up to in the answer stays too.
    QTest::keyClick(newest, Qt::Key_End);
    const int readTo = newest->textCursor().position();
    ASSERT_GT(readTo, 0);
    ctrlTab();
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(focused(), newest) << "focus on " << focused();
    EXPECT_EQ(newest->textCursor().position(), readTo);

    // On the tab list the keys go from tab to tab, and the keyboard stays on the list, which
    // names the tab itself.
    root.tabBar()->setFocus(Qt::OtherFocusReason);
    told.clear();
    ctrlTab();
    EXPECT_EQ(focused(), root.tabBar());
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// "More settings …" opened from the keyboard opens on a control that shows the ring.
TEST_F(KeyboardPaths, TheSettingsFormOpensOnARingedControl) {
    chat().header()->settingsButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_NE(chat().settingsPanel(), nullptr);
    QWidget* more = chat().settingsPanel()->findChild<QToolButton*>(QStringLiteral("moreSettings"));
    ASSERT_TRUE(pressUntil(Qt::Key_Tab, [&](QWidget* widget) { return widget == more; }, 60));
    QTest::keyClick(focused(), Qt::Key_Return);
    SettingsView* form = chat().settingsForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_TRUE(activate(form));
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(focused()), nullptr)
        << "on " << focused()->metaObject()->className();
    EXPECT_EQ(FocusRing::ringedWidget(), focused());
    form->close();
}

// Delete on an archived exchange's text or on its button asks, as the button does, and
// removes it once confirmed.
TEST_F(KeyboardPaths, DeleteOnAnArchivedExchangeAsksAndRemovesIt) {
    archiveThreeExchanges();
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    auto* memory = qobject_cast<ContextView*>(root.widget(RootView::coreKnowledgeTab));
    memory->openArchive();
    QApplication::processEvents();
    auto* archive = qobject_cast<ArchiveView*>(memory->currentPage());
    ASSERT_NE(archive, nullptr);
    struct Case {
        std::function<QWidget*()> target;
        const char* what;
        QStringList left;
    };
    const Case cases[] = {
        {[&] { return archive->texts().first(); }, "the newest exchange's text",
         {QStringLiteral("Erste"), QStringLiteral("Zweite")}},
        {[&] { return archive->deleteButtons().last(); }, "the oldest exchange's button", {QStringLiteral("Zweite")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(activate(&root));
        QWidget* target = c.target();
        target->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), target) << c.what;
        QTest::keyClick(focused(), Qt::Key_Delete);
        QPointer<QMessageBox> question = confirmation();
        ASSERT_NE(question, nullptr) << c.what << ": Delete asks first";
        EXPECT_EQ(archived().size(), c.left.size() + 1) << c.what;
        buttonOf(question, QMessageBox::DestructiveRole)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return archived() == c.left; })) << c.what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
    }
}

// The toolbar's links are read where they stand, the logo before the tabs and the donation
// link after them, in a wide window (beside the tabs) and a narrow one (above them): they came
// between the example prompts and the attachment chips.
TEST_F(KeyboardPaths, TheToolbarsLinksAreReadWithTheTabsNotAmongTheChatsControls) {
    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    QWidget* logo = root.findChild<QWidget*>(QStringLiteral("makerLogo"));
    QWidget* donation = root.findChild<QWidget*>(QStringLiteral("donation"));
    QWidget* lastExample = chat().emptyState()->exampleButtons().last();
    for (const int width : {760, RootView::minimumWidthPx}) {
        root.resize(width, 760);
        QApplication::processEvents();
        ASSERT_EQ(root.toolbarRow()->isVisible(), width == RootView::minimumWidthPx);
        QList<QWidget*> read;
        logo->setFocus(Qt::OtherFocusReason);
        for (int presses = 0; presses < 4; ++presses) {
            read.append(focused());
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        EXPECT_EQ(read, (QList<QWidget*>{logo, root.tabBar(), donation, chat().header()->historyButton()})) << width;
        lastExample->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_NE(qobject_cast<AttachmentChip*>(focused()), nullptr)
            << width << ": after the prompts " << focused()->metaObject()->className();
        chat().inputBar()->sendButton()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), logo) << width << ": Tab comes round to the logo";
    }
}
