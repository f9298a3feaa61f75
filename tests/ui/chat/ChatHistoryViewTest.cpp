/*
 * Drives the sheet of saved chats with mouse, key and context-menu events and checks what it
 * lists, restores and deletes. The fixture's helpers write chats into the shared ChatHistory; a
 * sheet is then built alone on a fixed clock, or reached through the history button of a whole
 * ChatView. Deletions pass through a confirmation box, after which the rows are compared with what
 * ChatHistory and ContextStore still hold. Where translated wording is compared, a UiLanguage is
 * created first and stays alive to the end of the test.
 */
#include "ChatFrame.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "ui/AppBackdrop.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"
#include "ui/SymbolLabel.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/ChatHistoryView.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/PreviewLabel.h"
#include "ui/chat/SavedChatRow.h"

#include <QMenu>
#include <QStackedWidget>
#include <QTimeZone>
#include <QToolButton>

using namespace ChatFrame;

namespace {

// Both the dates of the saved chats and the clock of the sheet come from this moment, so "vor 2
// Stunden" or "gestern" does not depend on when the tests run. At 15:00, two hours back is still
// the same day.
const QDateTime now(QDate(2025, 3, 12), QTime(15, 0), QTimeZone("Europe/Berlin"));

// Replaces the date after construction, so that a message's age is counted from the test's own
// clock.
ChatMessage message(bool isUser, const QString& text, const QDateTime& date) {
    ChatMessage made(isUser, text);
    made.date = date;
    return made;
}

class ChatHistoryViewTest : public FrameTest {
protected:
    // Saved in this order, so the last one is the newest.
    QUuid save(const QString& question, const QString& reply, const QDateTime& date, const QSet<QUuid>& windows = {}) {
        const QUuid id = QUuid::createUuid();
        // The question is 30 seconds older than the reply. Without a reply it is the only message:
        // saved for two hours ago it is 7230 s old, and the row must still read "vor 2 Stunden".
        QList<ChatMessage> messages{message(true, question, date.addSecs(-30))};
        if (!reply.isEmpty())
            messages.append(message(false, reply, date));
        ChatHistory::shared().save(id, messages, windows);
        return id;
    }
    // Keeps the store's own order, newest first, so comparing with a list checks both which chats
    // are left and how they are sorted.
    QList<QUuid> savedIDs() const {
        QList<QUuid> ids;
        for (const SavedChat& chat : ChatHistory::shared().chats())
            ids.append(chat.id);
        return ids;
    }
    // The caller owns the sheet, which goes when the pointer leaves the test. The default action
    // ignores the chosen chat; the clock is fixed to `now`. The exposure check is an EXPECT
    // because a gtest ASSERT returns without a value, which a function returning a pointer cannot
    // do.
    std::unique_ptr<ChatHistoryView> openSheet(ChatHistoryView::OpenAction onOpen = [](const SavedChat&) {}) {
        auto sheet = std::make_unique<ChatHistoryView>(std::move(onOpen), [] { return now; });
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    // Deletes by way of the row's context menu and leaves the question unanswered: the caller
    // finds the box with confirmation() and picks the button. An ASSERT that fails here ends only
    // this helper, not the calling test.
    void rightClickDelete(SavedChatRow* row) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns only when the row has handled the event, so the menu must already be
        // open, without blocking, when the next line looks for the active popup.
        QApplication::sendEvent(row, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* remove = menu->findChild<QAction*>(QStringLiteral("deleteChat"));
        ASSERT_NE(remove, nullptr);
        remove->trigger();
        // Triggering an action from code does not close its menu, and a popup left open would stay
        // the active one.
        menu->close();
    }
};

}

TEST_F(ChatHistoryViewTest, ListsTheChatsNewestFirstWithMemoryPreviewAndRelativeDate) {
    const UiLanguage german(Lang::de);
    const ContextWindow household = windowWithNotes(QStringLiteral("Haushalt"), 2);
    save(QStringLiteral("Was kostet Strom?"), QStringLiteral("Etwa **40 Cent** je *kWh*."), now.addDays(-1), {household.id});
    save(QStringLiteral("Nur ich"), QString(), now.addSecs(-2 * 3600));
    // The core window must exist before coreWindow() is dereferenced for the third chat.
    ContextStore::shared().ensureCore();
    save(QStringLiteral("Haushalt"), QStringLiteral("Gern."), now.addSecs(-60),
         {household.id, ContextStore::shared().coreWindow()->id});

    const auto sheet = openSheet();
    ASSERT_EQ(sheet->rows().size(), 3);
    // Two windows are bound to this chat, yet no memory line appears: "Haushalt" repeats the
    // title, and the core window is not named either.
    EXPECT_EQ(sheet->rows().at(0)->shownLines(), (QStringList{QStringLiteral("Haushalt"), QStringLiteral("Gern."),
                                                              QStringLiteral("vor 1 Minute")}))
        << "a memory name equal to the title is not repeated";
    // A chat without a reply has no preview line, and one without windows has no memory line,
    // which leaves the title and the date.
    EXPECT_EQ(sheet->rows().at(1)->shownLines(), (QStringList{QStringLiteral("Nur ich"), QStringLiteral("vor 2 Stunden")}));
    // The full set, in order: title, memory, preview, date. The double asterisks around "40 Cent"
    // are removed as bold marks, while the single ones around "kWh" stay as typed.
    EXPECT_EQ(sheet->rows().at(2)->shownLines(),
              (QStringList{QStringLiteral("Was kostet Strom?"), QStringLiteral("Haushalt"),
                           QStringLiteral("Etwa 40 Cent je *kWh*."), QStringLiteral("gestern")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->rows().at(2)->height() > 40; })) << "laid out";
    EXPECT_TRUE(sheet->deleteAllButton()->isEnabled());
}

// An ordinary answer needs more than two lines: the preview shows its start, whole lines
// from the top, as plain text.
TEST_F(ChatHistoryViewTest, APreviewShowsTheStartOfTheAnswerInTwoWholeLinesAsPlainText) {
    const UiLanguage german(Lang::de);
    // Long enough to overflow two lines, with escaped brackets near the start and escaped
    // asterisks further on, so that the removal of backslashes can be checked.
    const QString answer = QStringLiteral(
        "Erledigt \u2714 \\(1476358788189\\): Die Erinnerung \u00bbM\u00fclltonnen rausstellen\u00ab steht f\u00fcr "
        "Donnerstag um 19 Uhr in deiner Liste \\*Haushalt\\*. Ich habe au\u00dferdem nachgesehen, dass am Freitag "
        "die Abholung wegen des Feiertags einen Tag sp\u00e4ter kommt, und dir das notiert.");
    save(QStringLiteral("Erinnere mich an die M\u00fclltonnen"), answer, now.addSecs(-60));
    const auto sheet = openSheet();
    ASSERT_EQ(sheet->rows().size(), 1);
    auto* preview = sheet->rows().first()->findChild<PreviewLabel*>(QStringLiteral("preview"));
    ASSERT_NE(preview, nullptr);
    // Where the lines break depends on the label's width, so nothing is measured before the layout
    // has given it one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->width() > 200; })) << "laid out";
    QTest::qWait(50);

    const QStringList lines = preview->shownLines();
    ASSERT_EQ(lines.size(), 2) << preview->text().toStdString();
    // The escaped bracket pair comes out as plain brackets around the number.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Erledigt \u2714 (1476358788189): Die"))) << lines.first().toStdString();
    // The answer goes on past the second line, so the cut must be marked by an ellipsis.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\u2026")));
    EXPECT_FALSE(preview->text().contains(u'\\'));
    const QFontMetrics metrics(preview->font());
    // A line that has been shortened must also fit, ellipsis included; otherwise the label would
    // clip it or wrap it into a third line.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), preview->contentsRect().width()) << line.toStdString();
    EXPECT_GE(preview->height(), 2 * metrics.lineSpacing()) << "both lines whole";
    // The first line's ink begins at the top of the label, not half a line above it.
    const QImage shot = preview->grab().toImage();
    // Stays -1 if no pixel row holds ink, so an empty label fails the check for at least 1 below.
    int firstInk = -1;
    for (int y = 0; y < shot.height() && firstInk < 0; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // The rightmost pixel of the same row serves as the background. Comparing within one
            // row keeps a backdrop that changes from top to bottom from counting as ink.
            if (qGray(shot.pixel(x, y)) != qGray(shot.pixel(shot.width() - 1, y))) {
                firstInk = y;
                break;
            }
        }
    }
    // Ink in row 0 would mean that the glyphs touch the edge and may be cut there. The upper bound
    // that follows catches the opposite case, a first line that starts too low.
    EXPECT_GE(firstInk, 1) << "the top of the first line shows, not its cut-off lower half";
    EXPECT_LT(firstInk, metrics.ascent());
}

// The sheet stands on the app's backdrop, as the chat does.
TEST_F(ChatHistoryViewTest, TheSheetStandsOnTheBackdrop) {
    const auto sheet = openSheet();
    const QImage shot = sheet->grab().toImage();
    // Rendered with the same theme, brightness and size as the sheet, because only then does one
    // position mean the same colour in both images.
    const QImage backdrop = AppBackdrop::render(AppTheme::storedRaw(), Palette::isDark(), sheet->size());
    // Close to the bottom left corner, 3 px in and 4 px up, where the backdrop is expected to show
    // beside the sheet's content.
    const QPoint corner(3, sheet->height() - 4);
    const QColor seen = shot.pixelColor(corner);
    const QColor expected = backdrop.pixelColor(corner);
    // The differences of the three channels are added up. A shift of 4 in each makes 12 and still
    // passes, which leaves room for rounding but not for another background.
    EXPECT_LE(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green())
                  + std::abs(seen.blue() - expected.blue()),
              12)
        << seen.name().toStdString() << " where the backdrop has " << expected.name().toStdString();
}

TEST_F(ChatHistoryViewTest, OpeningAChatRestoresItsMessagesAndWindowsAndClosesTheSheet) {
    const UiLanguage german(Lang::de);
    const ContextWindow household = windowWithNotes(QStringLiteral("Haushalt"), 1);
    const QUuid chosen = save(QStringLiteral("Was kostet Strom?"), QStringLiteral("Etwa 40 Cent."), now, {household.id});
    // Has the same date as the chosen chat but is saved later, so it takes row 0 and the chosen
    // one moves to row 1. Opening row 1 shows that the clicked row decides, not the newest chat.
    save(QStringLiteral("Anderes"), QStringLiteral("Ja."), now);
    ChatView view;
    show(view);

    QTest::mouseClick(view.header()->historyButton(), Qt::LeftButton);
    ASSERT_NE(view.historyView(), nullptr);
    ASSERT_EQ(view.historyView()->rows().size(), 2);
    QTest::mouseClick(view.historyView()->rows().at(1), Qt::LeftButton);

    // The sheet goes away while the event loop runs, not necessarily within the click, hence the
    // wait before the model is read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.historyView() == nullptr; }));
    EXPECT_EQ(view.model().chatID(), chosen);
    ASSERT_EQ(view.model().messages().size(), 2);
    EXPECT_EQ(view.model().messages().at(1).text, QStringLiteral("Etwa 40 Cent."));
    // The windows must come back with the messages, or the continued chat would be without its
    // memory.
    EXPECT_EQ(view.model().contextIDs(), QSet<QUuid>{household.id});
    EXPECT_EQ(view.header()->memoryLabel()->text(), QStringLiteral("Haushalt · 1 Notiz"));
}

// The list builds only the rows near the view: the chat must still land at its last message,
// with the memory's status line showing above the conversation.
TEST_F(ChatHistoryViewTest, ALongChatOpensAtItsLastMessage) {
    const ContextWindow household = windowWithNotes(QStringLiteral("Haushalt"), 1);
    QList<ChatMessage> messages;
    // Makes 300 messages, a question each minute and its answer 30 seconds later; the last answer
    // is number 149.
    for (int i = 0; i < 150; ++i) {
        messages.append(message(true, QStringLiteral("Frage %1").arg(i), now.addSecs(i * 60)));
        messages.append(message(false, QStringLiteral("Antwort %1 mit **etwas** Text.").arg(i), now.addSecs(i * 60 + 30)));
    }
    ChatHistory::shared().save(QUuid::createUuid(), messages, {household.id});
    ChatView view;
    show(view);

    QTest::mouseClick(view.header()->historyButton(), Qt::LeftButton);
    ASSERT_NE(view.historyView(), nullptr);
    QTest::mouseClick(view.historyView()->rows().at(0), Qt::LeftButton);

    const MessageList* list = view.messageList();
    // True once the last row is built, lies wholly inside the viewport and ends less than 30 px
    // above its lower edge. The rows are fetched anew at each poll, and mapping to the viewport
    // takes the scroll position into account.
    const auto lastRowInView = [&] {
        const MessageRow* last = list->rows().last();
        const QRect inViewport(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
        return last->isBuilt() && list->viewport()->rect().contains(inViewport)
            && inViewport.bottom() > list->viewport()->height() - 30;
    };
    EXPECT_TRUE(QTest::qWaitFor(lastRowInView, 3000));
    EXPECT_EQ(list->rows().last()->findChild<Bubble*>()->shownText(), QStringLiteral("Antwort 149 mit etwas Text."));
    // No wording is compared here, so this test needs no fixed language.
    EXPECT_FALSE(list->statusText().isEmpty());
}

TEST_F(ChatHistoryViewTest, DeletingOneChatAsksFirstAndNamesTheWindowsAndNotesThatGo) {
    const UiLanguage german(Lang::de);
    const ContextWindow household = windowWithNotes(QStringLiteral("Haushalt"), 2);
    const ContextWindow trip = windowWithNotes(QStringLiteral("Reise"), 1);
    const QUuid kept = save(QStringLiteral("Urlaub?"), QStringLiteral("Ja."), now, {trip.id});
    // Shares "Reise" with the chat above and alone uses "Haushalt". A window goes only with the
    // last chat that uses it, so deleting this one may take "Haushalt" but not "Reise".
    const QUuid going = save(QStringLiteral("Strom?"), QStringLiteral("Teuer."), now, {household.id, trip.id});
    const auto sheet = openSheet();

    rightClickDelete(sheet->rows().at(0));
    QMessageBox* box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Chat löschen?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Mit gelöscht werden diese Gedächtnisfenster und ihre Notizen: »Haushalt« mit 2 Notizen. "
                             "Die Gespräche werden auch aus dem Gesprächsarchiv gelöscht."));
    // Return must land on the harmless button, so a hasty key press deletes nothing.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(savedIDs(), (QList<QUuid>{going, kept})) << "Return cancels";

    rightClickDelete(sheet->rows().at(0));
    ASSERT_NE(confirmation(), nullptr);
    buttonOf(confirmation(), QMessageBox::DestructiveRole)->click();
    EXPECT_EQ(savedIDs(), QList<QUuid>{kept});
    EXPECT_EQ(sheet->rows().size(), 1);
    EXPECT_EQ(ContextStore::shared().regularWindows(), QList<ContextWindow>{trip});

    // The last chat that uses "Reise" is now the one to go, so the question names that window,
    // with "Notiz" in the singular.
    rightClickDelete(sheet->rows().at(0));
    EXPECT_EQ(confirmation()->informativeText(),
              QStringLiteral("Mit gelöscht werden diese Gedächtnisfenster und ihre Notizen: »Reise« mit 1 Notiz. "
                             "Die Gespräche werden auch aus dem Gesprächsarchiv gelöscht."));
}

TEST_F(ChatHistoryViewTest, DeletingTheMarkedChatsDeletesExactlyThose) {
    const UiLanguage english(Lang::en);
    save(QStringLiteral("Eins"), QStringLiteral("1"), now);
    const QUuid middle = save(QStringLiteral("Zwei"), QStringLiteral("2"), now);
    save(QStringLiteral("Drei"), QStringLiteral("3"), now);
    const auto sheet = openSheet();

    // The list runs Drei, Zwei, Eins. Control marks row 0, and Shift adds row 2 without the row
    // between them, so "Zwei" has to survive and the question counts 2 chats.
    QTest::mouseClick(sheet->rows().at(0), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(sheet->rows().at(2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(sheet->isVisible()) << "marking opens nothing";
    QTest::keyClick(sheet.get(), Qt::Key_Delete);

    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->text(), QStringLiteral("Delete 2 chats?"));
    // No chat here is bound to a window, so the text says that windows and notes stay instead of
    // listing any.
    EXPECT_EQ(confirmation()->informativeText(),
              QStringLiteral("Memory windows and notes stay. The exchanges are deleted from the conversation archive too."));
    buttonOf(confirmation(), QMessageBox::DestructiveRole)->click();
    EXPECT_EQ(savedIDs(), QList<QUuid>{middle});
}

TEST_F(ChatHistoryViewTest, DeleteAllAsksFirstThenEmptiesTheListAndTheFile) {
    const UiLanguage swedish(Lang::sv);
    const ContextWindow household = windowWithNotes(QStringLiteral("Hushåll"), 3);
    save(QStringLiteral("Eins"), QStringLiteral("1"), now, {household.id});
    save(QStringLiteral("Zwei"), QStringLiteral("2"), now);
    const auto sheet = openSheet();

    QTest::mouseClick(sheet->deleteAllButton(), Qt::LeftButton);
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->text(), QStringLiteral("Radera alla chattar?"));
    EXPECT_EQ(buttonOf(confirmation(), QMessageBox::DestructiveRole)->text(), QStringLiteral("Radera alla"));
    EXPECT_EQ(confirmation()->informativeText(),
              QStringLiteral("Dessa minnesfönster och deras anteckningar raderas också: »Hushåll« med 3 anteckningar. "
                             "Samtalen raderas också ur samtalsarkivet."));
    // Escape is the second way to decline, and both chats must still be stored.
    QTest::keyClick(confirmation(), Qt::Key_Escape);
    EXPECT_EQ(ChatHistory::shared().chats().size(), 2);

    QTest::mouseClick(sheet->deleteAllButton(), Qt::LeftButton);
    buttonOf(confirmation(), QMessageBox::DestructiveRole)->click();
    EXPECT_TRUE(ChatHistory::shared().chats().isEmpty());
    // The only chat bound to "Hushåll" is gone, so its window and notes go with it.
    EXPECT_TRUE(ContextStore::shared().regularWindows().isEmpty());
    EXPECT_TRUE(sheet->rows().isEmpty());
    // With nothing left to delete the button is disabled and the note for an empty list takes the
    // place of the rows.
    EXPECT_FALSE(sheet->deleteAllButton()->isEnabled());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("noChats"))->isVisible());
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ChatHistoryViewTest, AnEmptyHistorySaysSoAndReturnCloses) {
    const UiLanguage english(Lang::en);
    const auto sheet = openSheet();
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("noChats"))->isVisible());
    EXPECT_FALSE(sheet->deleteAllButton()->isEnabled());
    // Return goes to the sheet itself, with no button clicked, and has to act like the Done
    // button.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}
