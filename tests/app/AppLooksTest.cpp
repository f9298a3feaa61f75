#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "platform/lm/ModelAvailability.h"
#include "platform/lm/ScriptedModel.h"
#include "support/DarkDesktop.h"
#include "support/QtPrinters.h"
#include "support/StoredTheme.h"
#include "support/TextContrast.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/settings/SettingsView.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace TextContrast;

namespace {

// A chat with an answer, its error line, the input bar's error line and the settings panel
// open; a translator conversation with its error line.
void fillScreens(RootView& root) {
    ChatView* chat = root.chatView();
    chat->model().setMessages({ChatMessage(true, QStringLiteral("Was kostet der Tarif im Monat?")),
                               ChatMessage(false, QStringLiteral("Der **Festpreis** kostet 42 € im Monat. "
                                                                 "[Tarifblatt](https://example.com/tarif)"))});
    chat->model().setError(QStringLiteral("The file »plan.png« could not be read."));
    chat->inputBar()->showDictationError(QStringLiteral("No audio output found."));
    chat->header()->settingsButton()->click();
    auto* translator = static_cast<TranslatorView*>(root.widget(RootView::translatorTab));
    translator->model().setTurns({TranslatorTurn(true, QStringLiteral("Wo ist der Bahnhof?"),
                                                 QStringLiteral("Var är stationen?"))});
    // No recogniser for the second language: the error line says so.
    translator->micButton(false)->click();
}

// Walks one window after it has come up and been laid out.
QStringList hardToReadWhenShown(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("%1 never showed").arg(window.objectName())};
    QTest::qWait(100);
    return hardToRead(window);
}

}

// Every text the window shows, in each tab, the settings panel, the settings form and the
// saved-chats sheet among them, reads at least 4.5:1 on what is really behind it, in each
// theme, light and dark. The theme changes while all is open, as when the user picks one.
TEST(AppLooks, EveryShownTextReadsOnItsBackgroundInEveryThemeLightAndDark) {
    const ForgetTheme forget;
    const auto scripted = ScriptedModel::install();
    scripted->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hallo"))}, {});
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        const AppPalette palette(dark ? darkDesktopPalette() : light);
        RootView root;
        root.resize(900, 1150);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        fillScreens(root);
        ChatView* chat = root.chatView();
        for (const AppTheme theme : AppTheme::allCases) {
            AppTheme::store(theme);
            const std::string look = theme.rawValue().toStdString() + (dark ? " dark" : " light");
            for (const int tab : {RootView::chatTab, RootView::coreKnowledgeTab, RootView::translatorTab}) {
                root.setCurrentIndex(tab);
                EXPECT_EQ(hardToReadWhenShown(root), QStringList()) << look << ", tab " << tab;
            }
            root.setCurrentIndex(RootView::chatTab);
            chat->settingsPanel()->moreLink()->click();
            ASSERT_NE(chat->settingsForm(), nullptr);
            EXPECT_EQ(hardToReadWhenShown(*chat->settingsForm()), QStringList()) << look << ", settings form";
            chat->settingsForm()->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return chat->settingsForm() == nullptr; }));
            emit chat->header()->historyRequested();
            ASSERT_NE(chat->historyView(), nullptr);
            EXPECT_EQ(hardToReadWhenShown(*chat->historyView()), QStringList()) << look << ", saved chats";
            chat->historyView()->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return chat->historyView() == nullptr; }));
        }
    }
    ChatHistory::shared().deleteAll();
}
