#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "support/UiLanguage.h"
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
#include "ui/chat/SettingsPanel.h"
#include "ui/memory/ContextView.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ChatFrame;

namespace {

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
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

// Every control of `window` that Tab can reach now: it must have a name, and one that shows
// only a symbol is named by its tooltip.
void expectNamedControls(QWidget* window, const char* screen) {
    int controls = 0;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // A widget that hands its focus on is named by the one it hands it to.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        ++controls;
        const QString name = accessibleName(widget);
        EXPECT_FALSE(name.trimmed().isEmpty()) << screen << ": unnamed " << where(widget);
        if (!widget->toolTip().isEmpty() && !ownsText(widget))
            EXPECT_EQ(name, widget->toolTip()) << screen << ": " << where(widget);
    }
    EXPECT_GT(controls, 0) << screen;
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

    chat().model().setMessages({ChatMessage(true, QStringLiteral("Hej")), ChatMessage(false, QStringLiteral("Svar"))});
    settle();
    expectNamedControls(&root, "chat with an answer");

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

// The controls a screen reader read as nothing, or by a description alone, with the names
// they have now in the interface language.
TEST_F(AccessibleNames, ControlsWithoutTitleAreNamedInTheInterfaceLanguage) {
    ContextStore::shared().ensureCore();
    chat().model().setPending({attachment(QStringLiteral("a.txt"))});
    chat().model().setMessages({ChatMessage(true, QStringLiteral("Hej")), ChatMessage(false, QStringLiteral("Svar"))});
    chat().header()->settingsButton()->click();
    settle();
    InputBar* bar = chat().inputBar();
    ASSERT_FALSE(bar->attachmentChips().isEmpty());
    ASSERT_EQ(chat().messageList()->rows().size(), 2);
    MessageRow* answer = chat().messageList()->rows().last();
    ASSERT_NE(answer, nullptr);
    struct Case {
        QWidget* control;
        const char* name;
    };
    const Case cases[] = {
        {bar->sendButton(), "Skicka"},
        {bar->attachButton(), "Bifoga fil: CSV, text, PDF eller bild"},
        {bar->field(), "Fråga om bilagan …"},
        {bar->attachmentChips().first()->findChild<QToolButton*>(), "Ta bort a.txt"},
        {answer->readAloudButton(), "Läs upp"},
        {chat().settingsPanel()->instructionsField(), "Systemprompt (gäller från ny session)"},
        {chat().settingsPanel()->findChild<ThemePicker*>()->swatchButton(2), "Turkos"},
        {translator().swapButton(), "Byt språk"},
        {translator().speakAloudButton(), "Läs upp översättningar"},
        {translator().clearButton(), "Rensa samtalet"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(accessibleName(c.control), QString::fromUtf8(c.name)) << where(c.control);
    }
}
