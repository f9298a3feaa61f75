/*
 * Drives a shown chat view by clicks, keys and direct changes to its model, then checks the
 * header, the empty state, the settings panel and what was stored. The tests work on the shared
 * history, context store and settings, which the base fixture clears around each test, so counts
 * start from zero. Texts are compared while a UiLanguage object for the expected language is in
 * scope. Changes in layout and focus are waited for, since they can arrive after the call that
 * causes them.
 */
#include "ChatFrame.h"
#include "platform/store/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"
#include "ui/settings/InstructionsField.h"
#include "ui/SymbolLabel.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/settings/SettingsToggles.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <functional>
#include <vector>

using namespace ChatFrame;

namespace {

// Asks the shared history anew at each call. The list is kept in a local so that begin and end
// belong to the same list.
bool isSaved(const QUuid& chatID) {
    const QList<SavedChat> chats = ChatHistory::shared().chats();
    return std::any_of(chats.begin(), chats.end(), [&](const SavedChat& chat) { return chat.id == chatID; });
}

QStringList texts(const QList<QPushButton*>& buttons) {
    QStringList found;
    for (const QPushButton* button : buttons)
        found.append(button->text());
    return found;
}

// The view is a member, so it is built after the base constructor has cleared the stores and
// destroyed before the base destructor clears them again.
class ChatFrameTest : public FrameTest {
protected:
    ChatFrameTest() { show(view); }

    ChatModel& model() { return view.model(); }
    ChatHeader& header() { return *view.header(); }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A finished exchange, saved as the view saves it when a turn ends.
    void finishTurn(const QString& question, const QString& reply) {
        // The messages are in place before the busy flag moves. It is raised first so that
        // lowering it is a real change from true to false, as at the end of a turn.
        model().setMessages({ChatMessage(true, question), ChatMessage(false, reply)});
        model().setBusy(true);
        model().setBusy(false);
    }

    ChatView view;
};

}

TEST_F(ChatFrameTest, TheMemoryLabelNamesTheChatsFirstWindowOrSaysNewChat) {
    ContextStore& store = ContextStore::shared();
    // The core window has to exist before its id is read in the cases below.
    store.ensureCore();
    // General is created before trip, and it is the one expected when both are chosen. The ids
    // travel in a QSet, which has no order, so "first" cannot come from the order in which a case
    // lists them.
    const ContextWindow general = windowWithNotes(QStringLiteral("Allgemein"), 3);
    const ContextWindow trip = windowWithNotes(QStringLiteral("Reise"), 0);
    const ContextWindow large = windowWithNotes(QStringLiteral("Archiv"), 1500);
    const ContextWindow home = windowWithNotes(QStringLiteral("Haushalt"), 1);
    struct Case {
        QSet<QUuid> ids;
        QString german;
        QString english;
        QString swedish;
    };
    // An empty choice, the core window alone and an id the store does not know all read as a new
    // chat. Core beside a regular window does not count either: general and core give "Allgemein ·
    // 3 Notizen". The counts 0, 1 and 3 cover the plural and singular forms, and 1500 is written
    // without a thousands separator.
    const Case cases[] = {
        {{}, QStringLiteral("Neuer Chat"), QStringLiteral("New chat"), QStringLiteral("Ny chatt")},
        {{store.coreWindow()->id}, QStringLiteral("Neuer Chat"), QStringLiteral("New chat"), QStringLiteral("Ny chatt")},
        {{QUuid::createUuid()}, QStringLiteral("Neuer Chat"), QStringLiteral("New chat"), QStringLiteral("Ny chatt")},
        {{general.id, store.coreWindow()->id}, QStringLiteral("Allgemein · 3 Notizen"), QStringLiteral("Allgemein · 3 notes"),
         QStringLiteral("Allgemein · 3 anteckningar")},
        {{trip.id, general.id}, QStringLiteral("Allgemein · 3 Notizen"), QStringLiteral("Allgemein · 3 notes"),
         QStringLiteral("Allgemein · 3 anteckningar")},
        {{trip.id}, QStringLiteral("Reise · 0 Notizen"), QStringLiteral("Reise · 0 notes"), QStringLiteral("Reise · 0 anteckningar")},
        {{home.id}, QStringLiteral("Haushalt · 1 Notiz"), QStringLiteral("Haushalt · 1 note"),
         QStringLiteral("Haushalt · 1 anteckning")},
        {{large.id}, QStringLiteral("Archiv · 1500 Notizen"), QStringLiteral("Archiv · 1500 notes"),
         QStringLiteral("Archiv · 1500 anteckningar")},
    };
    for (const Case& c : cases) {
        const std::pair<Lang, QString> forms[] = {{Lang::de, c.german}, {Lang::en, c.english}, {Lang::sv, c.swedish}};
        for (const auto& [lang, expected] : forms) {
            const UiLanguage language(lang);
            EXPECT_EQ(ChatHeader::memoryText(c.ids, store), expected);
        }
    }

    // From here the label of the live view is checked, not the static text. The note is added
    // through the store without touching the model, so the step from 3 to 4 shows that the label
    // follows the store as well as the chosen ids.
    const UiLanguage german(Lang::de);
    model().setContextIDs({general.id});
    EXPECT_EQ(header().memoryLabel()->text(), QStringLiteral("Allgemein · 3 Notizen"));
    EXPECT_EQ(header().memoryLabel()->symbol(), QStringLiteral("brain"));
    TestTasks::wait(store.addNote(QStringLiteral("Noch eine"), general, false));
    EXPECT_EQ(header().memoryLabel()->text(), QStringLiteral("Allgemein · 4 Notizen"));
    model().setContextIDs({});
    EXPECT_EQ(header().memoryLabel()->text(), QStringLiteral("Neuer Chat"));
    EXPECT_EQ(header().memoryLabel()->symbol(), QStringLiteral("bubble.left"));
}

TEST_F(ChatFrameTest, NewStartsAnEmptyChatKeepingTheSavedOneAndTheTypedInput) {
    // Context, write target, messages and input are all filled first, so that the checks after the
    // click can tell what New resets from what it keeps. The chat's id is taken before the click,
    // because the model has another one afterwards.
    const ContextWindow window = windowWithNotes(QStringLiteral("Haushalt"), 2);
    model().setContextIDs({window.id});
    model().setWriteTargetID(window.id);
    finishTurn(QStringLiteral("Was kostet Strom?"), QStringLiteral("Etwa 40 Cent."));
    const QUuid oldChat = model().chatID();
    model().setInput(QStringLiteral("halb geschrieben"));
    EXPECT_TRUE(view.emptyState()->isHidden());

    click(header().newButton());

    EXPECT_TRUE(isSaved(oldChat));
    EXPECT_NE(model().chatID(), oldChat);
    EXPECT_TRUE(model().messages().isEmpty());
    EXPECT_TRUE(view.messageList()->rows().isEmpty());
    EXPECT_TRUE(model().contextIDs().isEmpty());
    EXPECT_EQ(model().writeTargetID(), std::nullopt);
    EXPECT_EQ(model().input(), QStringLiteral("halb geschrieben"));
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_EQ(view.emptyState()->exampleButtons().size(), 4);
    // The widget can be visible before the layout has given it its final size, so the height is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.emptyState()->height() > 200; })) << "laid out, not squeezed";
}

TEST_F(ChatFrameTest, TheEmptyChatShowsTheFourExamplesOfTheUiLanguageAndAClickFillsTheInput) {
    struct Case {
        Lang ui;
        QStringList examples;
    };
    const Case cases[] = {
        {Lang::de, {QStringLiteral("Wie wird das Wetter morgen?"), QStringLiteral("Wer ist der aktuelle Bundeskanzler?"),
                    QStringLiteral("Übersetze ins Schwedische: Guten Morgen"), QStringLiteral("Wie funktioniert eine Wärmepumpe?")}},
        {Lang::en, {QStringLiteral("What will the weather be like tomorrow?"),
                    QStringLiteral("Who is the current Prime Minister of the UK?"),
                    QStringLiteral("Translate into Swedish: Good morning"), QStringLiteral("How does a heat pump work?")}},
        {Lang::sv, {QStringLiteral("Hur blir vädret i morgon?"), QStringLiteral("Vem är Sveriges statsminister just nu?"),
                    QStringLiteral("Översätt till tyska: God morgon"), QStringLiteral("Hur fungerar en värmepump?")}},
    };
    for (const Case& c : cases) {
        // The language is set before the view is built and outlives it, since locals are destroyed
        // in reverse order.
        const UiLanguage language(c.ui);
        ChatView local;
        show(local);
        EXPECT_EQ(texts(local.emptyState()->exampleButtons()), c.examples);
        // Text already in the input must be replaced, not added to. After clicks on examples 1 and
        // 3 just the fourth text may remain, in the model and in the field alike.
        local.model().setInput(QStringLiteral("etwas anderes"));
        click(local.emptyState()->exampleButtons().at(1));
        click(local.emptyState()->exampleButtons().at(3));
        EXPECT_EQ(local.model().input(), c.examples.at(3));
        EXPECT_EQ(local.inputBar()->field()->toPlainText(), c.examples.at(3));
        EXPECT_TRUE(local.model().messages().isEmpty()) << "nothing is sent";
    }
}

TEST_F(ChatFrameTest, TheEmptyChatCountsCoreNotesAndSavedChats) {
    const UiLanguage german(Lang::de);
    // With no core notes and no saved chats both lines are empty, rather than counting to 0.
    EXPECT_EQ(view.emptyState()->shownCoreLine(), QString());
    EXPECT_EQ(view.emptyState()->shownSavedChatsLine(), QString());

    ContextStore& store = ContextStore::shared();
    store.ensureCore();
    TestTasks::wait(store.addNote(QStringLiteral("Der Nutzer heißt Wenka."), *store.coreWindow(), false));
    EXPECT_EQ(view.emptyState()->shownCoreLine(), QStringLiteral("Grundwissen ist immer aktiv: 1 Notiz über dich."));
    finishTurn(QStringLiteral("Hallo"), QStringLiteral("Hallo!"));
    // The finished turn leaves its messages in the view; New brings the empty state back, now with
    // one chat to count.
    click(header().newButton());
    EXPECT_EQ(view.emptyState()->shownSavedChatsLine(),
              QStringLiteral("Du hast 1 gespeicherten Chat. Über den Uhr-Knopf oben machst du dort weiter, mit allem, was "
                             "sich der Chat gemerkt hat."));

    // The static text functions take the count directly, so 200 chats need not be created. Each
    // start reaches into the second sentence, which means the whole counted phrase is compared: "1
    // saved chat." against "200 saved chats."
    struct Case {
        Lang ui;
        int chats;
        QString start;
    };
    const Case cases[] = {
        {Lang::de, 3, QStringLiteral("Du hast 3 gespeicherte Chats. Über")},
        {Lang::en, 1, QStringLiteral("You have 1 saved chat. Use the clock")},
        {Lang::en, 200, QStringLiteral("You have 200 saved chats. Use the clock")},
        {Lang::sv, 1, QStringLiteral("Du har 1 sparad chatt. Med klockknappen")},
        {Lang::sv, 2, QStringLiteral("Du har 2 sparade chattar. Med klockknappen")},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        EXPECT_TRUE(EmptyChatState::savedChatsText(c.chats).startsWith(c.start)) << EmptyChatState::savedChatsText(c.chats).toStdString();
    }
    // One note is one note, as the core-knowledge tile says.
    const struct {
        Lang ui;
        int notes;
        QString line;
    } coreCases[] = {
        {Lang::de, 1, QStringLiteral("Grundwissen ist immer aktiv: 1 Notiz über dich.")},
        {Lang::de, 4, QStringLiteral("Grundwissen ist immer aktiv: 4 Notizen über dich.")},
        {Lang::en, 1, QStringLiteral("Core knowledge is always active: 1 note about you.")},
        {Lang::en, 2, QStringLiteral("Core knowledge is always active: 2 notes about you.")},
        {Lang::sv, 1, QStringLiteral("Grundkunskap är alltid aktiv: 1 anteckning om dig.")},
        {Lang::sv, 12, QStringLiteral("Grundkunskap är alltid aktiv: 12 anteckningar om dig.")},
    };
    for (const auto& c : coreCases) {
        const UiLanguage language(c.ui);
        EXPECT_EQ(EmptyChatState::coreText(c.notes), c.line);
    }
}

TEST_F(ChatFrameTest, TheFirstMessageHidesTheEmptyChat) {
    EXPECT_TRUE(view.emptyState()->isVisible());
    // Nothing is sent here: setting the messages on the model is enough for the view to hide the
    // empty state and make the row.
    model().setMessages({ChatMessage(true, QStringLiteral("Hallo"))});
    EXPECT_FALSE(view.emptyState()->isVisible());
    EXPECT_EQ(view.messageList()->rows().size(), 1);
}

TEST_F(ChatFrameTest, TheSettingsButtonOpensAndClosesThePanelUnderTheHeader) {
    // The height before opening is the measure for both waits: the open panel must take room from
    // the list, and closing it must give back exactly that room.
    const int listHeight = view.messageList()->height();
    click(header().settingsButton());
    ASSERT_NE(view.settingsPanel(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.messageList()->height() < listHeight; }));
    EXPECT_GT(view.settingsPanel()->y(), header().y());
    EXPECT_LT(view.settingsPanel()->y(), view.messageList()->y());

    click(header().settingsButton());
    // A closed panel is gone, not hidden: the accessor returns null. Pointers into the panel
    // therefore must not be used past this point.
    EXPECT_EQ(view.settingsPanel(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.messageList()->height() == listHeight; }));
}

// Escape closes the panel from anywhere in the chat, and the keyboard goes back to the
// button that opens it; with the panel closed, Escape changes nothing.
TEST_F(ChatFrameTest, EscapeClosesThePanelAndGivesTheKeyboardToItsButton) {
    // Returns whether the widget really got the focus within the wait, so that a key is not sent
    // before the focus has moved.
    const auto focusIn = [&](QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([&] { return widget->hasFocus(); });
    };
    // These are functions and not pointers because the panel's widgets can be looked up just while
    // it is open, and each round opens it again. The third one lies outside the panel, in the
    // input bar.
    const std::vector<std::function<QWidget*()>> focusedAt{
        [&]() -> QWidget* { return view.settingsPanel()->instructionsField(); },
        [&]() -> QWidget* { return view.settingsPanel()->toggles()->switches().at(2); },
        [&]() -> QWidget* { return view.inputBar()->field(); },
    };
    for (const auto& focused : focusedAt) {
        click(header().settingsButton());
        ASSERT_NE(view.settingsPanel(), nullptr);
        QWidget* widget = focused();
        ASSERT_TRUE(focusIn(widget));
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_EQ(view.settingsPanel(), nullptr);
        EXPECT_TRUE(header().settingsButton()->hasFocus());
    }
    // The panel was closed by the last round, so this Escape has nothing to close and must leave
    // the focus in the field.
    ASSERT_TRUE(focusIn(view.inputBar()->field()));
    QTest::keyClick(view.inputBar()->field(), Qt::Key_Escape);
    EXPECT_EQ(view.settingsPanel(), nullptr);
    EXPECT_TRUE(view.inputBar()->field()->hasFocus());
}

TEST_F(ChatFrameTest, EverySwitchOfThePanelWritesItsSetting) {
    click(header().settingsButton());
    // The keys stand in the order of the switches, and the index pairs them; a switch added or
    // moved in the panel needs the same change here.
    const QStringList keys{QStringLiteral("useTools"), QStringLiteral("useWiki"), QStringLiteral("useWeb"),
                           QStringLiteral("useLocation"), QStringLiteral("autoUpdate")};
    const QList<QCheckBox*> switches = view.settingsPanel()->toggles()->switches();
    ASSERT_EQ(switches.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Each switch has to start on, as the one click then turns it off and "false" is the value
        // to expect.
        EXPECT_TRUE(switches.at(i)->isChecked()) << keys.at(i).toStdString();
        switches.at(i)->click();
        // Read from the settings file rather than from AppSettings, to show that the click was
        // written. Comparing text also catches a missing key, which would give an empty string and
        // not "false".
        const QSettings file(UserDefaults::defaultFilePath(), QSettings::IniFormat);
        EXPECT_EQ(file.value(keys.at(i)).toString(), QStringLiteral("false")) << keys.at(i).toStdString();
    }
    const AppSettings& settings = AppSettings::shared();
    // The settings object must agree with the file: a single one of the five still on makes the
    // condition true and fails the test.
    EXPECT_FALSE(settings.useTools() || settings.useWiki() || settings.useWeb() || settings.useLocation()
                 || settings.autoUpdate());
}

TEST_F(ChatFrameTest, TheInstructionsApplyFromTheNextSession) {
    const QString instructions = QStringLiteral("Antworte immer auf Schwedisch.");
    // Three messages are asked below, but side jobs may take replies too, so more are queued than
    // there are messages.
    for (int reply = 0; reply < 8; ++reply)
        scripted->queueReply(QStringLiteral("Antwort %1.").arg(reply));
    // With the memory's learning off, no calls for it follow the answers.
    AppSettings::shared().setAutoUpdate(false);
    // The call that answered the message: the last one that was asked it (side jobs such
    // as the router come first).
    const auto ask = [&](const QString& text) {
        model().setInput(text);
        TestTasks::wait(model().send());
        // Searched from the end, so that the latest call whose prompt starts with the text wins.
        // Without a match an empty call is returned.
        const QList<ScriptedCall> calls = scripted->calls();
        const auto answering = std::find_if(calls.rbegin(), calls.rend(),
                                            [&](const ScriptedCall& call) { return call.prompt.startsWith(text); });
        return answering == calls.rend() ? ScriptedCall{} : *answering;
    };
    // This first message begins the session while the instructions are still the old ones; the
    // later calls are compared with it.
    const ScriptedCall before = ask(QStringLiteral("Hallo"));
    EXPECT_FALSE(before.instructions.contains(instructions));

    click(header().settingsButton());
    InstructionsField* field = view.settingsPanel()->instructionsField();
    // The field is emptied first, so that the typed text is all it holds. Typing stops after ten
    // characters, at "Antworte i", to see the setting follow while the panel is still open and
    // before the text is complete.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, instructions.left(10));
    EXPECT_EQ(AppSettings::shared().instructions(), instructions.left(10)) << "written at every keystroke";
    QTest::keyClicks(field, instructions.mid(10));
    click(header().settingsButton());
    EXPECT_EQ(AppSettings::shared().instructions(), instructions);

    // The new instructions are already stored by now, yet a running session keeps those it began
    // with. Only the new chat below starts another session, which takes them up.
    const ScriptedCall sameSession = ask(QStringLiteral("Und jetzt?"));
    EXPECT_EQ(sameSession.session, before.session);
    EXPECT_FALSE(sameSession.instructions.contains(instructions));

    click(header().newButton());
    const ScriptedCall next = ask(QStringLiteral("Hej"));
    EXPECT_NE(next.session, before.session);
    EXPECT_TRUE(next.instructions.contains(instructions));

    click(header().settingsButton());
    EXPECT_EQ(view.settingsPanel()->instructionsField()->toPlainText(), instructions) << "the reopened panel shows it";
}

TEST_F(ChatFrameTest, ASettingsFileThatCannotBeWrittenIsShownInThePanel) {
    const UiLanguage english(Lang::en);
    click(header().settingsButton());
    EXPECT_EQ(view.settingsPanel()->shownWriteFailure(), QString());

    // The settings file is moved aside and a folder takes its path, so opening it for writing
    // fails whatever rights the user running the test has. The keystroke then triggers the write.
    const QString file = UserDefaults::defaultFilePath();
    const QString kept = file + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(file, kept));
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file belongs
    QTest::keyClicks(view.settingsPanel()->instructionsField(), QStringLiteral("x"));
    EXPECT_EQ(view.settingsPanel()->shownWriteFailure(), QStringLiteral("Couldn't save the settings."));

    // The folder must go first, as QFile::rename does not replace something that already exists.
    // The file is back before the next keystroke, whose successful write is what clears the
    // message.
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(QFile::rename(kept, file));
    QTest::keyClicks(view.settingsPanel()->instructionsField(), QStringLiteral("y"));
    EXPECT_EQ(view.settingsPanel()->shownWriteFailure(), QString());
}

TEST_F(ChatFrameTest, TheHeaderGivesUnlistedWindowsASavedChatWhenItFirstShows) {
    // The fixture's own view was shown before this window existed, so a second view is needed to
    // see what a first showing does. Building it must change nothing; showing it saves one chat,
    // with the window's name as title and its id as the sole context.
    const ContextWindow orphan = windowWithNotes(QStringLiteral("Garten"), 1);
    ChatView later;
    EXPECT_TRUE(ChatHistory::shared().chats().isEmpty()) << "not before it shows";
    show(later);
    ASSERT_EQ(ChatHistory::shared().chats().size(), 1);
    EXPECT_EQ(ChatHistory::shared().chats().first().title, QStringLiteral("Garten"));
    EXPECT_EQ(ChatHistory::shared().chats().first().contextIDs, QList<QUuid>{orphan.id});
}

TEST_F(ChatFrameTest, TheInstructionsFieldTakesTwoToSixLinesAndScrollsBeyond) {
    click(header().settingsButton());
    InstructionsField* field = view.settingsPanel()->instructionsField();
    // One short line still gets the height of two, the lower limit.
    field->setPlainText(QStringLiteral("Kurz."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->visibleLines() == 2; }));
    // The line count can be right before the height has settled, and this height is the measure
    // for the comparisons below, so the layout gets a moment more.
    QTest::qWait(50);
    const int shortHeight = field->height();
    EXPECT_GE(shortHeight, 2 * field->fontMetrics().lineSpacing());

    // The sentence has 56 characters, so this makes 2240 without a single line break: the lines
    // counted come from wrapping alone.
    field->setPlainText(QStringLiteral("Antworte ausführlich und mit Beispielen aus dem Alltag. ").repeated(40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->visibleLines() == 6 && field->height() > 2 * shortHeight; }));
    // Eight line spacings leave room for six lines and the field's margins, but not for growth
    // with the text; what does not fit is reached by the scroll bar.
    EXPECT_LT(field->height(), 8 * field->fontMetrics().lineSpacing());
    EXPECT_TRUE(field->verticalScrollBar()->isVisible());

    click(header().settingsButton());
    click(header().settingsButton());
    // Fetched again because the earlier pointer belonged to the panel that was closed. The text
    // comes back from the settings, and the new field has to find its height from it without any
    // typing.
    field = view.settingsPanel()->instructionsField();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->height() > 2 * shortHeight; })) << "a reopened panel shows six lines too";
}
