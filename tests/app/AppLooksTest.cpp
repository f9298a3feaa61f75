#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "platform/lm/ModelAvailability.h"
#include "platform/lm/ScriptedModel.h"
#include "support/DarkDesktop.h"
#include "support/QtPrinters.h"
#include "support/StoredTheme.h"
#include "support/TextContrast.h"
#include "support/UiLanguage.h"
#include "translator/TranslatorModel.h"
#include "translator/TranslatorView.h"
#include "ui/ThemePicker.h"
#include "ui/chat/ChatHeader.h"
#include "ui/AvailabilityBanner.h"
#include "ui/settings/ModelFileButton.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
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
    // Listening cannot start here (no microphone, no recogniser): the error line says so.
    translator->micButton(false)->click();
}

// Walks one window after it has come up and been laid out.
QStringList hardToReadWhenShown(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("%1 never showed").arg(window.objectName())};
    QTest::qWait(100);
    return hardToRead(window);
}

// The visible controls and lines of the settings panel that are lower than they ask to be,
// and the buttons narrower than their whole title ("Modelldatei wählen …" showed "Mo… …").
QStringList squeezed(SettingsPanel& panel) {
    QStringList found;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget)
            || qobject_cast<ThemePicker*>(widget) || qobject_cast<QLabel*>(widget);
        if (!control || !widget->isVisibleTo(&panel))
            continue;
        const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
        if (widget->height() < wanted)
            found.append(QStringLiteral("%1 %2 »%3«: %4 < %5")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                  shownText(widget).left(30), QString::number(widget->height()), QString::number(wanted)));
        if (qobject_cast<QAbstractButton*>(widget) && widget->width() < widget->sizeHint().width())
            found.append(QStringLiteral("%1 %2 »%3«: %4 px wide < %5")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                  shownText(widget).left(30), QString::number(widget->width()),
                                  QString::number(widget->sizeHint().width())));
    }
    return found;
}

// Sets the application's font size for one scope; views made meanwhile take it.
class AppFontSize {
public:
    explicit AppFontSize(int points) : m_kept(QApplication::font()) {
        QFont font = m_kept;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~AppFontSize() { QApplication::setFont(m_kept); }
    AppFontSize(const AppFontSize&) = delete;
    AppFontSize& operator=(const AppFontSize&) = delete;

private:
    QFont m_kept;
};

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

// In a small window, and with a large desktop font, the open settings panel gives every
// control and line its full height and scrolls instead; the conversation stays in view.
TEST(AppLooks, TheSettingsPanelKeepsEveryControlAtItsHeightInASmallWindow) {
    const auto scripted = ScriptedModel::install();
    struct Case {
        QSize window;
        int points;
    };
    // The German texts are the longest, and a model file of a long name takes the room beside
    // "Modelldatei wählen …".
    const UiLanguage german(Lang::de);
    qputenv("VELMORA_MODEL", "/models/Meta-Llama-3.1-8B-Instruct-abliterated-Q4_K_M.gguf");
    for (const Case& c : {Case{QSize(520, 560), 11}, Case{QSize(760, 760), 12}, Case{QSize(520, 560), 12}}) {
        const AppFontSize font(c.points);
        RootView root;
        ChatView& view = *root.chatView();
        view.model().setMessages({ChatMessage(true, QStringLiteral("Was kostet der Tarif im Monat?")),
                                  ChatMessage(false, QStringLiteral("Der Festpreis kostet 42 € im Monat."))});
        root.resize(c.window);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        view.header()->settingsButton()->click();
        QTest::qWait(100);
        SettingsPanel* panel = view.settingsPanel();
        ASSERT_NE(panel, nullptr);
        const std::string where = std::to_string(c.window.width()) + "×" + std::to_string(c.window.height()) + ", "
            + std::to_string(c.points) + " pt";
        EXPECT_EQ(squeezed(*panel), QStringList()) << where;
        EXPECT_GE(panel->height(), 4 * panel->fontMetrics().height()) << where;
        EXPECT_GT(view.messageList()->height(), 0) << where;
        // The last control can be scrolled to and then lies inside the panel.
        auto* scroller = panel->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_NE(scroller, nullptr) << where;
        if (scroller)
            scroller->ensureWidgetVisible(panel->moreLink());
        QTest::qWait(50);
        const QRect link(panel->moreLink()->mapTo(panel, QPoint(0, 0)), panel->moreLink()->size());
        EXPECT_TRUE(panel->rect().contains(link)) << where;
    }
    qunsetenv("VELMORA_MODEL");
}

// "Modelldatei wählen …" shrank to "…" in a narrow window: there the banner takes a line of
// its own above the header's buttons, and every button of the header keeps its whole title.
TEST(AppLooks, TheHeadersButtonsKeepTheirTitlesInANarrowWindow) {
    const auto scripted = ScriptedModel::install();
    scripted->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    const UiLanguage german(Lang::de);
    for (const int points : {11, 12}) {
        const AppFontSize font(points);
        for (const int width : {520, 760, 1000}) {
            RootView root;
            root.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
            // After showing: the window opens within the test screen, 800 px wide.
            root.resize(width, 560);
            QTest::qWait(50);
            const std::string where = std::to_string(width) + " px, " + std::to_string(points) + " pt";
            ASSERT_EQ(root.width(), width) << where;
            ChatHeader* header = root.chatView()->header();
            const QList<QToolButton*> buttons{header->banner()->modelFileButton(), header->historyButton(),
                                              header->settingsButton(), header->newButton()};
            for (QToolButton* button : buttons) {
                ASSERT_TRUE(button->isVisible()) << where;
                EXPECT_GE(button->width(), button->sizeHint().width()) << where << ": " << button->text().toStdString();
                EXPECT_LE(button->mapTo(&root, QPoint(button->width(), 0)).x(), width) << where;
            }
        }
    }
}
