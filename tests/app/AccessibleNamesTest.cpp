#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "support/UiLanguage.h"
#include "translator/TranslatorBubble.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"
#include "ui/ThemePicker.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/ChatFrame.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/SavedChatRow.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/chat/VoiceControls.h"
#include "ui/memory/ArchiveView.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/WindowDetailView.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/PDFLogoSetting.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ChatFrame;

namespace {

// Read-only text (an answer, a message) is read by its content, not by a name.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return {};
    QAccessibleTextInterface* text = face->textInterface();
    if (face->text(QAccessible::Name).isEmpty() && face->state().readOnly && text)
        return text->text(0, text->characterCount());
    return face->text(QAccessible::Name);
}

// Where a control sits, for the failure message: its class and the names up the tree.
std::string where(QWidget* widget) {
    QStringList path;
    for (QWidget* at = widget; at; at = at->parentWidget())
        path.prepend(QString::fromLatin1(at->metaObject()->className())
                     + (at->objectName().isEmpty() ? QString() : u'#' + at->objectName()));
    return path.join(QStringLiteral(" > ")).toStdString();
}

bool ownsText(QWidget* widget) {
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    return button && !button->text().isEmpty();
}

QString accessibleDescription(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QString();
}

QAccessible::Role roleOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->role() : QAccessible::NoRole;
}

// A filler, a frame, a panel or a window tells a screen reader nothing of what the control does.
bool fitsAControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Border:
    case QAccessible::Grouping:
    case QAccessible::Pane:
    case QAccessible::Window:
        return false;
    default:
        return true;
    }
}

// Controls with an accessibility label of their own: the label names them, the tooltip
// describes them.
bool hasOwnLabel(QWidget* widget) {
    static const QStringList labelled{QStringLiteral("mic"),        QStringLiteral("talk"),      QStringLiteral("makerLogo"),
                                      QStringLiteral("deleteNote"), QStringLiteral("readAloud"), QStringLiteral("exportMenu")};
    return labelled.contains(widget->objectName());
}

bool reachable(QWidget* widget) {
    // A widget that hands its focus on is named by the one it hands it to.
    return widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The controls of `window` that Tab can reach now, in the order Tab reaches them.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    if (reachable(window))
        chain.append(window);
    for (QWidget* at = window->nextInFocusChain(); at && at != window; at = at->nextInFocusChain()) {
        if (window->isAncestorOf(at) && reachable(at))
            chain.append(at);
    }
    return chain;
}

// Every control of `window` that Tab can reach now: it has a name unlike its neighbours'
// in the chain and a role that says what it is. One that shows only a symbol is named by
// its tooltip, unless it has a label of its own; then the tooltip describes it.
void expectNamedControls(QWidget* window, const char* screen) {
    const QList<QWidget*> chain = tabChain(window);
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QWidget* widget = chain.at(i);
        const QString name = accessibleName(widget);
        EXPECT_FALSE(name.trimmed().isEmpty()) << screen << ": unnamed " << where(widget);
        EXPECT_TRUE(fitsAControl(roleOf(widget))) << screen << ": role " << roleOf(widget) << " of " << where(widget);
        if (i > 0)
            EXPECT_NE(name, accessibleName(chain.at(i - 1)))
                << screen << ": named as its neighbour " << where(widget) << " and " << where(chain.at(i - 1));
        if (widget->toolTip().isEmpty() || ownsText(widget))
            continue;
        if (hasOwnLabel(widget))
            EXPECT_EQ(accessibleDescription(widget), widget->toolTip()) << screen << ": " << where(widget);
        else
            EXPECT_EQ(name, widget->toolTip()) << screen << ": " << where(widget);
    }
    EXPECT_GT(chain.size(), 0) << screen;
    // A screen reader hears as focusable whatever takes the focus in any way, also a widget
    // that hands it on: none of them is nameless.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus)
            EXPECT_FALSE(accessibleName(widget).trimmed().isEmpty()) << screen << ": focusable and unnamed " << where(widget);
    }
}

ChatAttachment attachment(const QString& name) {
    return {.name = name, .kind = ChatAttachment::Kind::text, .text = QStringLiteral("Inhalt")};
}

class AccessibleNames : public FrameTest {
protected:
    AccessibleNames() {
        ContextStore::shared().clearChats();
        root.resize(900, 900);
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    }

    ChatView& chat() { return *root.chatView(); }
    ContextView& memory() { return *qobject_cast<ContextView*>(root.widget(RootView::coreKnowledgeTab)); }
    TranslatorView& translator() { return *qobject_cast<TranslatorView*>(root.widget(RootView::translatorTab)); }

    void settle() {
        QApplication::processEvents();
        QTest::qWait(20);
    }

    const UiLanguage swedish{Lang::sv};
    RootView root;
};

}

// Each screen and sheet in turn, with the controls it shows only in some states: a chip, an
// answer, the settings, the saved chats, the editor and the archive.
TEST_F(AccessibleNames, EveryControlTheKeyboardReachesHasAName) {
    ContextStore::shared().ensureCore();
    const ContextWindow core = *ContextStore::shared().coreWindow();
    ContextStore::shared().replaceAllNotes(core, {{QStringLiteral("Ich wohne in Malmö"), 5}});
    ContextStore::shared().archive(QStringLiteral("Frage: Wie spät?\nAntwort: Zwölf."));
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hej")),
                                                     ChatMessage(false, QStringLiteral("Hej då"))}, {});

    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    settle();
    expectNamedControls(&root, "empty chat with a chip");

    ChatMessage withTable(false, QStringLiteral("Här är tabellen."));
    withTable.table = TableData{QStringLiteral("Priser"), {QStringLiteral("Vara"), QStringLiteral("Pris")},
                                {{QStringLiteral("Bröd"), QStringLiteral("32 kr")}}};
    chat().model().setMessages({ChatMessage(true, QStringLiteral("Hej")), ChatMessage(false, QStringLiteral("Svar")),
                                ChatMessage(true, QStringLiteral("Priser?")), withTable});
    settle();
    expectNamedControls(&root, "chat with answers and a table");

    chat().header()->settingsButton()->click();
    settle();
    ASSERT_NE(chat().settingsPanel(), nullptr);
    expectNamedControls(&root, "settings panel");

    chat().settingsPanel()->findChild<QToolButton*>(QStringLiteral("moreSettings"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().settingsForm() && chat().settingsForm()->isVisible(); }));
    expectNamedControls(chat().settingsForm(), "more settings");
    chat().settingsForm()->close();

    chat().header()->historyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().historyView() && chat().historyView()->isVisible(); }));
    expectNamedControls(chat().historyView(), "saved chats");
    chat().historyView()->close();

    root.setCurrentIndex(RootView::coreKnowledgeTab);
    settle();
    expectNamedControls(&root, "core knowledge");
    memory().openWindow(core.id);
    settle();
    expectNamedControls(&root, "window editor");
    memory().popToRoot();
    memory().openArchive();
    settle();
    expectNamedControls(&root, "archive");

    root.setCurrentIndex(RootView::translatorTab);
    settle();
    expectNamedControls(&root, "translator");
}

// The controls a screen reader read as nothing, by a description alone or by a value alone,
// with the names they have now in the interface language.
TEST_F(AccessibleNames, ControlsAreNamedByWhatTheyDoInTheInterfaceLanguage) {
    ContextStore::shared().ensureCore();
    ContextStore::shared().archive(QStringLiteral("Frage: Wie spät?\nAntwort: Zwölf."));
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    chat().model().setMessages({ChatMessage(true, QStringLiteral("Hej")), ChatMessage(false, QStringLiteral("Svar"))});
    chat().header()->settingsButton()->click();
    memory().openArchive();
    settle();
    InputBar* bar = chat().inputBar();
    ASSERT_FALSE(bar->attachmentChips().isEmpty());
    ASSERT_EQ(chat().messageList()->rows().size(), 2);
    MessageRow* answer = chat().messageList()->rows().last();
    auto* archive = memory().findChild<ArchiveView*>();
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->deleteButtons().size(), 1);
    const QString first = translator().model().first().name;
    const QString second = translator().model().second().name;
    const PDFLogoSetting logo;
    struct Case {
        QWidget* control;
        QString name;
    };
    const Case cases[] = {
        {bar->sendButton(), QStringLiteral("Skicka")},
        {bar->attachButton(), QStringLiteral("Bifoga fil: CSV, text, PDF eller bild")},
        {bar->field(), QStringLiteral("Fråga om bilagan …")},
        {bar->attachmentChips().first()->findChild<QToolButton*>(), QStringLiteral("Ta bort a.txt")},
        {chat().voiceControls()->micButton(), QStringLiteral("Röstinmatning")},
        {chat().voiceControls()->talkButton(), QStringLiteral("Samtalsläge")},
        {answer->readAloudButton(), QStringLiteral("Läs upp: Svar")},
        {answer->findChild<QToolButton*>(QStringLiteral("exportMenu")), QStringLiteral("Spara svaret som fil: Svar")},
        {logo.photosButton(), QStringLiteral("Välj logga från Bilder")},
        {logo.fileButton(), QStringLiteral("Välj logga från fil …")},
        {chat().settingsPanel()->instructionsField(), QStringLiteral("Systemprompt (gäller från ny session)")},
        {chat().settingsPanel()->findChild<ThemePicker*>()->swatchButton(2), QStringLiteral("Turkos")},
        {root.findChild<QToolButton*>(QStringLiteral("makerLogo")), QStringLiteral("Kelvaro Studio")},
        {archive->deleteButtons().first(), QStringLiteral("Radera: Frage: Wie spät? Antwort: Zwölf.")},
        {translator().firstPicker(), QStringLiteral("Från: ") + first},
        {translator().secondPicker(), QStringLiteral("Till: ") + second},
        {translator().sendButton(true), QStringLiteral("Skicka på ") + first},
        {translator().sendButton(false), QStringLiteral("Skicka på ") + second},
        {translator().micButton(true), QStringLiteral("Tala på ") + first},
        {translator().micButton(false), QStringLiteral("Tala på ") + second},
        {translator().swapButton(), QStringLiteral("Byt språk")},
        {translator().speakAloudButton(), QStringLiteral("Läs upp översättningar")},
        {translator().clearButton(), QStringLiteral("Rensa samtalet")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.name.toStdString();
        EXPECT_EQ(accessibleName(c.control), c.name) << where(c.control);
    }
    // A language box keeps its entry as its value.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(translator().firstPicker())->text(QAccessible::Value), first);
}

// A row of buttons all called "Delete" leaves unheard which note goes, and two texts read
// alike leave unheard which is the translation: each control names what it acts on, and a
// note's text is reached by Tab right before its button.
TEST_F(AccessibleNames, ControlsNameWhatTheyActOn) {
    ContextStore::shared().ensureCore();
    const ContextWindow core = *ContextStore::shared().coreWindow();
    const QString longNote = QStringLiteral("Meine Schwester Ingrid wohnt in Göteborg und arbeitet dort als Ärztin am Sahlgrenska");
    ContextStore::shared().replaceAllNotes(core, {{QStringLiteral("Ich wohne in Malmö"), 5}, {longNote, 20}});
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    memory().openWindow(core.id);
    settle();
    auto* editor = qobject_cast<WindowDetailView*>(memory().currentPage());
    ASSERT_NE(editor, nullptr);
    const QList<QWidget*> buttons = editor->noteDeleteButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(accessibleName(buttons.at(0)), QStringLiteral("Radera: Ich wohne in Malmö"));
    EXPECT_EQ(accessibleName(buttons.at(1)),
              QStringLiteral("Radera: Meine Schwester Ingrid wohnt in Göteborg und arbeitet dort a …"));
    EXPECT_EQ(buttons.at(0)->toolTip(), QStringLiteral("Radera"));
    const QList<QWidget*> chain = tabChain(&root);
    for (QWidget* button : buttons) {
        const qsizetype at = chain.indexOf(button);
        ASSERT_GT(at, 0) << where(button);
        const auto* text = qobject_cast<QLabel*>(chain.at(at - 1));
        ASSERT_NE(text, nullptr) << "before the button: " << where(chain.at(at - 1));
        EXPECT_TRUE(accessibleName(button).contains(text->text().left(20))) << where(button);
    }

    translator().model().setTurns({TranslatorTurn(true, QStringLiteral("Hej, var ligger stationen?"),
                                                   QStringLiteral("Hallo, wo ist der Bahnhof?"))});
    root.setCurrentIndex(RootView::translatorTab);
    settle();
    ASSERT_EQ(translator().bubbles().size(), 1);
    auto* original = translator().bubbles().first()->findChild<QWidget*>(QStringLiteral("original"));
    auto* translation = translator().bubbles().first()->findChild<QWidget*>(QStringLiteral("translation"));
    EXPECT_EQ(accessibleName(original), QStringLiteral("Original"));
    EXPECT_EQ(accessibleName(translation), QStringLiteral("Översättning"));
    // The text is still what is read.
    QAccessibleTextInterface* read = QAccessible::queryAccessibleInterface(translation)->textInterface();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(0, read->characterCount()), QStringLiteral("Hallo, wo ist der Bahnhof?"));
}

// Every answer had buttons called "Read aloud" and "Save answer as file", a saved chat's row
// was named by its title alone, and the input said "Question about the attachment" to three:
// each names what it acts on, in the interface language, as the screen shows it.
TEST_F(AccessibleNames, RepeatedControlsNameTheAnswerTheChatAndTheAttachmentsTheyActOn) {
    struct Case {
        Lang lang;
        const char* readAloud;
        const char* save;
        const char* threeAttachments;
    };
    const Case cases[] = {
        {Lang::de, "Vorlesen: ", "Antwort als Datei sichern: ", "Frage zu den 3 Anhängen …"},
        {Lang::en, "Read aloud: ", "Save answer as file: ", "Question about the 3 attachments …"},
        {Lang::sv, "Läs upp: ", "Spara svaret som fil: ", "Fråga om de 3 bilagorna …"},
    };
    const QString markdown = QStringLiteral("**Stockholm** ist die Hauptstadt, siehe [Wikipedia](https://sv.wikipedia.org).");
    const QString longAnswer = QStringLiteral("Wale sind Säugetiere, die im Meer leben und Luft atmen. ").repeated(20);
    for (const Case& c : cases) {
        const UiLanguage language(c.lang);
        SCOPED_TRACE(c.lang.rawValue().toStdString());
        RootView window;
        ChatModel& model = window.chatView()->model();
        model.setMessages({ChatMessage(true, QStringLiteral("Hauptstadt?")), ChatMessage(false, markdown),
                           ChatMessage(true, QStringLiteral("Wale?")), ChatMessage(false, longAnswer)});
        window.show();
        settle();
        const QList<MessageRow*> rows = window.chatView()->messageList()->rows();
        ASSERT_EQ(rows.size(), 4);
        const struct {
            MessageRow* row;
            QString opening;
        } answers[] = {
            // As the bubble shows it: no Markdown, and the link is a chip of its own.
            {rows.at(1), QStringLiteral("Stockholm ist die Hauptstadt, siehe .")},
            {rows.at(3), QStringLiteral("Wale sind Säugetiere, die im Meer leben und Luft atmen. Wale …")},
        };
        for (const auto& answer : answers) {
            EXPECT_EQ(accessibleName(answer.row->readAloudButton()), QString::fromUtf8(c.readAloud) + answer.opening);
            EXPECT_EQ(accessibleName(answer.row->findChild<QToolButton*>(QStringLiteral("exportMenu"))),
                      QString::fromUtf8(c.save) + answer.opening);
            // The tooltip stays the short help the screen shows.
            EXPECT_EQ(answer.row->readAloudButton()->toolTip(), QString::fromUtf8(c.readAloud).chopped(2));
        }

        InputBar* bar = window.chatView()->inputBar();
        model.setPending({attachment(QStringLiteral("a.txt"))});
        const QString one = bar->field()->placeholderText();
        EXPECT_EQ(accessibleName(bar->field()), one);
        model.setPending({attachment(QStringLiteral("a.txt")), attachment(QStringLiteral("b.csv")),
                          attachment(QStringLiteral("c.pdf"))});
        EXPECT_EQ(accessibleName(bar->field()), QString::fromUtf8(c.threeAttachments));
        EXPECT_EQ(bar->field()->placeholderText(), one) << "the placeholder on the screen stays";
    }
}

// A saved chat's row showed its title, the last answer and the date, and was named by the
// title alone: its name holds them all, the answer by its first words.
TEST_F(AccessibleNames, ASavedChatsRowIsNamedByWhatItShows) {
    const QString answer = QStringLiteral("Im **Dezember** wird es früh dunkel, und die Tage sind kurz. Im Januar ") +
                           QStringLiteral("werden sie wieder länger.");
    ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Wann wird es dunkel?")),
                                                     ChatMessage(false, answer)}, {});
    chat().header()->historyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().historyView() && chat().historyView()->isVisible(); }));
    const auto closeSheet = qScopeGuard([&] { chat().historyView()->close(); });
    ASSERT_EQ(chat().historyView()->rows().size(), 1);
    SavedChatRow* row = chat().historyView()->rows().first();
    const QStringList shown = row->shownLines();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    const QString name = accessibleName(row);
    EXPECT_EQ(name, shown.at(0) + QStringLiteral(", ") + shown.at(2)
                        + QStringLiteral(", Im Dezember wird es früh dunkel, und die Tage sind kurz. Im …"));
    EXPECT_LE(name.size(), 160);
}

// What each control is, as a screen reader says it: cards that open something are buttons,
// rows of a list are list items, the theme swatches are one of several.
TEST_F(AccessibleNames, ControlsHaveTheRoleOfWhatTheyDo) {
    ContextStore::shared().ensureCore();
    ContextStore::shared().archive(QStringLiteral("Frage: Wie spät?"));
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hej")),
                                                     ChatMessage(false, QStringLiteral("Hej då"))}, {});
    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    chat().header()->settingsButton()->click();
    chat().header()->historyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().historyView() && chat().historyView()->isVisible(); }));
    ASSERT_FALSE(chat().historyView()->rows().isEmpty());
    settle();
    QWidget* coreCard = memory().findChild<QWidget*>(QStringLiteral("coreCard"));
    QWidget* archiveCard = memory().findChild<QWidget*>(QStringLiteral("archiveCard"));
    memory().openArchive();
    settle();
    struct Case {
        QWidget* control;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {coreCard, QAccessible::Button},
        {archiveCard, QAccessible::Button},
        {memory().findChild<QWidget*>(QStringLiteral("exchangeRow")), QAccessible::ListItem},
        {chat().inputBar()->attachmentChips().first(), QAccessible::ListItem},
        {chat().historyView()->rows().first(), QAccessible::ListItem},
        {chat().settingsPanel()->findChild<ThemePicker*>()->swatchButton(0), QAccessible::RadioButton},
        {translator().firstPicker(), QAccessible::ComboBox},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.role;
        EXPECT_EQ(roleOf(c.control), c.role) << where(c.control);
    }
    chat().historyView()->close();
}

namespace {
class AccessibleLabels : public FrameTest {};
}

// The voice buttons and the maker's logo are named by their own labels in each interface
// language; their help texts are their tooltips and descriptions.
TEST_F(AccessibleLabels, NameTheVoiceButtonsAndTheLogoInEachLanguage) {
    struct Case {
        Lang lang;
        const char* mic;
        const char* micHelp;
        const char* talk;
        const char* talkHelp;
        const char* logoHelp;
    };
    const Case cases[] = {
        {Lang::de, "Spracheingabe", "Sprechen statt tippen", "Gesprächsmodus",
         "Gesprächsmodus: sprechen, Antwort hören, weitersprechen", " im Browser öffnen"},
        {Lang::en, "Voice input", "Speak instead of typing", "Conversation mode",
         "Conversation mode: speak, hear the answer, keep talking", "Open "},
        {Lang::sv, "Röstinmatning", "Tala i stället för att skriva", "Samtalsläge",
         "Samtalsläge: tala, lyssna på svaret, fortsätt prata", "Öppna "},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.lang);
        RootView root;
        QToolButton* mic = root.chatView()->voiceControls()->micButton();
        QToolButton* talk = root.chatView()->voiceControls()->talkButton();
        auto* logo = root.findChild<QToolButton*>(QStringLiteral("makerLogo"));
        ASSERT_NE(logo, nullptr);
        const std::string lang = c.lang.rawValue().toStdString();
        EXPECT_EQ(accessibleName(mic), QString::fromUtf8(c.mic)) << lang;
        EXPECT_EQ(mic->toolTip(), QString::fromUtf8(c.micHelp)) << lang;
        EXPECT_EQ(accessibleDescription(mic), mic->toolTip()) << lang;
        EXPECT_EQ(accessibleName(talk), QString::fromUtf8(c.talk)) << lang;
        EXPECT_EQ(talk->toolTip(), QString::fromUtf8(c.talkHelp)) << lang;
        EXPECT_EQ(accessibleDescription(talk), talk->toolTip()) << lang;
        EXPECT_EQ(accessibleName(logo), QStringLiteral("Kelvaro Studio")) << lang;
        EXPECT_TRUE(logo->toolTip().contains(QString::fromUtf8(c.logoHelp))) << lang;
        EXPECT_EQ(accessibleDescription(logo), logo->toolTip()) << lang;
    }
}

namespace {
// What a screen reader finds under `face`: each object with its name, at most `depth` deep.
void collect(QAccessibleInterface* face, QList<QAccessibleInterface*>& found, int depth = 40) {
    if (!face || depth == 0)
        return;
    found.append(face);
    for (int i = 0; i < face->childCount(); ++i)
        collect(face->child(i), found, depth - 1);
}

QList<QAccessibleInterface*> accessibleTree(QWidget* widget) {
    QList<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(widget), found);
    return found;
}

QStringList focusedNames(QWidget* window) {
    QStringList names;
    for (QAccessibleInterface* face : accessibleTree(window)) {
        if (face->state().focused)
            names.append(face->text(QAccessible::Name));
    }
    return names;
}
}

// The open tab said it was focused wherever the keyboard was, and the bar beside it while it
// had the keyboard, so a screen reader found two focused objects. Only the open tab is
// focused, and only while the tab bar has the keyboard.
TEST_F(AccessibleNames, OnlyWhatHasTheKeyboardIsFocused) {
    auto* tabs = root.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QWidget* input = chat().inputBar()->field();
    input->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(focusedNames(&root), QStringList{accessibleName(input)});

    tabs->setFocus(Qt::TabFocusReason);
    settle();
    // The open tab, which a screen reader reads as the bar's focused child.
    EXPECT_EQ(focusedNames(&root), QStringList{QStringLiteral("Chatt")});
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs);
    EXPECT_FALSE(bar->state().focused);
    ASSERT_EQ(bar->childCount(), 3);
    EXPECT_EQ(bar->focusChild(), bar->child(0));
    EXPECT_EQ(bar->child(2)->text(QAccessible::Name), QStringLiteral("Översättare"));
    EXPECT_EQ(bar->child(2)->role(), QAccessible::PageTab);
    EXPECT_FALSE(bar->child(2)->state().selected);

    // Right arrow opens the next tab, which is then the focused one.
    QTest::keyClick(tabs, Qt::Key_Right);
    settle();
    EXPECT_EQ(root.currentIndex(), RootView::coreKnowledgeTab);
    EXPECT_EQ(focusedNames(&root), QStringList{QStringLiteral("Grundkunskap")});
    EXPECT_TRUE(bar->child(1)->state().selected);
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(root.currentIndex(), RootView::translatorTab);

    // A language box whose list was opened and closed again: the entry its hidden list had
    // current said it was focused beside the box.
    QComboBox* from = translator().firstPicker();
    from->setFocus(Qt::TabFocusReason);
    from->showPopup();
    settle();
    from->hidePopup();
    from->setFocus(Qt::PopupFocusReason);
    settle();
    EXPECT_EQ(focusedNames(&translator()), QStringList{accessibleName(from)});
}

// An archived exchange named its row and its text by the whole exchange, thousands of
// characters of Markdown for a screen reader to speak as a name: they are named by the
// opening words, as its Delete button is.
TEST_F(AccessibleNames, ArchivedExchangesAreNamedByTheirOpeningWords) {
    const QString exchange = QStringLiteral("Nutzer: Erzähl mir alles über **Wale**.\nKI: ") +
                             QStringLiteral("Wale sind Säugetiere. ").repeated(450);
    ContextStore::shared().archive(exchange);
    const auto forgetArchive = qScopeGuard([] { ContextStore::shared().clearChats(); });
    memory().openArchive();
    settle();
    auto* archive = memory().findChild<ArchiveView*>();
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->texts().size(), 1);

    const QString opening = QStringLiteral("Nutzer: Erzähl mir alles über **Wale**. KI: Wale sind Säuget …");
    EXPECT_EQ(accessibleName(memory().findChild<QWidget*>(QStringLiteral("exchangeRow"))), opening);
    EXPECT_EQ(accessibleName(archive->texts().first()), opening);
    EXPECT_EQ(accessibleName(archive->deleteButtons().first()), QStringLiteral("Radera: ") + opening);
    for (QAccessibleInterface* face : accessibleTree(archive))
        EXPECT_LE(face->text(QAccessible::Name).size(), 80) << face->role();
}
