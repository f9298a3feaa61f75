#include "ChatFrame.h"
#include "ui/theme/AppTheme.h"
#include "platform/lm/ModelAvailability.h"
#include "support/DarkDesktop.h"
#include "support/QtPrinters.h"
#include "support/StoredTheme.h"
#include "support/TextContrast.h"
#include "support/UiLanguage.h"
#include "engine/ModelErrors.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/BusyRow.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/ThemePicker.h"
#include "ui/PaintedText.h"

#include <QMenu>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

using namespace ChatFrame;
using namespace TextContrast;

namespace {

ChatMessage withAttachments(int count) {
    static const QStringList names{
        QStringLiteral("Mietvertrag-Malmö-2025.pdf"), QStringLiteral("Nebenkostenabrechnung.pdf"),
        QStringLiteral("Kaution-Quittung.jpg"),       QStringLiteral("Übergabeprotokoll.docx"),
        QStringLiteral("Hausordnung.pdf"),            QStringLiteral("Zählerstände-März.csv"),
        QStringLiteral("Grundriss-Wohnung.png")};
    ChatMessage question(true, QStringLiteral("Was steht in meinen Unterlagen zur Kündigungsfrist?"));
    for (int i = 0; i < count; ++i)
        question.attachments.append({names.at(i % names.size()), QStringLiteral("doc.text")});
    return question;
}

ChatMessage richAnswer() {
    ChatMessage answer(false, QStringLiteral("Die Kündigungsfrist beträgt drei Monate, schriftlich. Ruf die "
                                             "Verwaltung an, wenn du früher ausziehen willst.\n\n"
                                             "[Anrufen Verwaltung](tel:+46401234567)"));
    answer.tools = {QStringLiteral("Datei: Antwort nur aus der angehängten Datei"), QStringLiteral("Kontakte: Verwaltung")};
    answer.note = QStringLiteral("Kündigungsfrist: drei Monate");
    answer.coreSuggestions = {QStringLiteral("Wohnt zur Miete in Malmö.")};
    return answer;
}

// A chat bound to a memory window with a long name, a message with seven files, an answer
// with a phone link, chips and a note, and an error.
void fillWideChat(ChatModel& model) {
    model.setContextStatus(QStringLiteral("Kontext geladen: Wohnungssuche Malmö und Lund, Frühjahr 25 (12 Notizen, "
                                          "840/2000). Neue Notizen gehen in »Wohnungssuche Malmö und Lund, Frühjahr 25«."));
    model.setMessages({withAttachments(7), richAnswer()});
    model.setError(QStringLiteral("Die Datei »Grundriss-Wohnung.png« konnte nicht gelesen werden."));
}

// The widgets of the list, the list's content among them, that reach past the right edge
// of its visible part.
QStringList widerThanView(const MessageList& list) {
    QStringList found;
    const int right = list.viewport()->width();
    QWidget* content = list.widget();
    if (content->width() > right)
        found.append(QStringLiteral("content %1 > %2").arg(content->width()).arg(right));
    for (const QWidget* child : content->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(content))
            continue;
        const int childRight = child->mapTo(content, QPoint(child->width(), 0)).x();
        if (childRight > right)
            found.append(QStringLiteral("%1 %2 ends at %3").arg(QString::fromLatin1(child->metaObject()->className()),
                                                               child->objectName(), QString::number(childRight)));
    }
    return found;
}

class ChatLooksTest : public FrameTest {};

}

// Wide content wraps or shortens: at 760 px and in a small window, no row reaches past the
// list's right edge, and the user's message keeps its bubble.
TEST_F(ChatLooksTest, NothingInTheListIsWiderThanItsView) {
    for (const QSize size : {QSize(760, 760), QSize(520, 560)}) {
        ChatView view;
        fillWideChat(view.model());
        view.resize(size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(200);
        EXPECT_EQ(view.width(), size.width()) << "the window takes the asked width";
        MessageList* list = view.messageList();
        EXPECT_EQ(widerThanView(*list), QStringList()) << size.width();
        const auto* bubble = list->rows().first()->findChild<Bubble*>();
        ASSERT_NE(bubble, nullptr);
        EXPECT_GE(bubble->width(), 100) << size.width();
    }
}

// Every text of the chat, and of the empty chat's introduction, reads at least 4.5:1 on what
// is really behind it, in each theme, light and dark; the header's badge says that the
// model is missing.
TEST_F(ChatLooksTest, EveryTextReadsOnItsBackgroundInEveryThemeLightAndDark) {
    const ForgetTheme forget;
    scripted->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    ChatHistory::shared().save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hallo"))}, {});
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        const AppPalette palette(dark ? darkDesktopPalette() : light);
        for (const AppTheme theme : AppTheme::allCases) {
            AppTheme::store(theme);
            for (const bool empty : {false, true}) {
                ChatView view;
                if (!empty)
                    fillWideChat(view.model());
                view.resize(760, 1000);
                view.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
                QTest::qWait(100);
                EXPECT_EQ(hardToRead(view), QStringList())
                    << theme.rawValue().toStdString() << (dark ? " dark" : " light") << (empty ? ", empty chat" : "");
            }
        }
    }
}

// The texts shown only for a while: the rows of a scan searching and of files loading, and
// an overflow that names the attachments taking the room.
TEST_F(ChatLooksTest, TheBusyRowsAndTheOverflowHintReadInEveryThemeLightAndDark) {
    const ForgetTheme forget;
    const QPalette light = QApplication::palette();
    const QList<ChatAttachment> attachments{{.name = QStringLiteral("Mietvertrag.pdf"), .text = QString(4000, u'x')},
                                            {.name = QStringLiteral("Hausordnung.pdf"), .text = QString(1000, u'x')}};
    for (const bool dark : {false, true}) {
        const AppPalette palette(dark ? darkDesktopPalette() : light);
        for (const AppTheme theme : AppTheme::allCases) {
            AppTheme::store(theme);
            ChatView view;
            view.setScanner([](std::stop_token stop) -> std::variant<SaneScanner::Page, SaneScanner::Failure> {
                while (!stop.stop_requested())
                    QThread::msleep(5);
                return SaneScanner::Failure::cancelled;
            });
            view.model().setLoadingAttachments(true);
            view.model().setError(ModelErrors::overflowWith(attachments));
            view.resize(760, 760);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            view.inputBar()->scanMenu()->actions().at(0)->trigger();
            QTest::qWait(100);
            ASSERT_TRUE(view.inputBar()->scanningRow()->isVisible());
            EXPECT_EQ(hardToRead(view), QStringList()) << theme.rawValue().toStdString() << (dark ? " dark" : " light");
            view.inputBar()->scanningRow()->cancelButton()->click();
        }
    }
}

// "kein Logo" was painted grey on white (2.5:1) where the walk over text widgets never
// looked: the texts the settings panel paints itself (the empty logo box, the theme names)
// and the input's placeholder read at least 4.5:1 in each theme, light and dark.
TEST_F(ChatLooksTest, TheSettingsPanelsPaintedTextsAndThePlaceholderReadInEveryThemeLightAndDark) {
    const ForgetTheme forget;
    const UiLanguage german(Lang::de);
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        const AppPalette palette(dark ? darkDesktopPalette() : light);
        ChatView view;
        view.resize(760, 1400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.header()->settingsButton()->click();
        for (const AppTheme theme : AppTheme::allCases) {
            AppTheme::store(theme);
            QTest::qWait(100);
            const std::string look = theme.rawValue().toStdString() + (dark ? " dark" : " light");
            EXPECT_EQ(hardToRead(view), QStringList()) << look;
            const auto* logoBox = view.settingsPanel()->findChild<QWidget*>(QStringLiteral("logoPreview"));
            ASSERT_NE(logoBox, nullptr);
            const QList<PaintedText::Note> logoTexts = PaintedText::notes(logoBox);
            ASSERT_EQ(logoTexts.size(), 1) << look;
            EXPECT_EQ(logoTexts.first().text, QStringLiteral("kein Logo"));
            EXPECT_EQ(PaintedText::notes(view.settingsPanel()->findChild<ThemePicker*>()).size(), 4) << look;
            EXPECT_TRUE(shownText(view.inputBar()->field()) == QStringLiteral("Nachricht schreiben …")) << look;
        }
    }
}
