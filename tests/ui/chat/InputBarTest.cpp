/*
 * Drives an input bar against a real chat model and checks what a user would see: the state of
 * Send, the placeholder, the attachment chips and the line shown while files load. Control runs
 * both ways, as tests set state on the model and read the widgets, or type and click in the
 * widgets and read the model. The bar follows the model for as long as it lives, so the model is
 * made first. Checks of geometry need a window on screen and a turn of the event loop before they
 * read positions, because layouts settle there.
 */
#include "engine/ChatModel.h"
#include "support/PdfBuilder.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "ui/ClearScroller.h"
#include "ui/FocusRing.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The kind is text whatever ending the name carries, so "c.pdf" here is no real PDF. Tests that
// need a long or shortened document set fullText or truncated on the returned value.
ChatAttachment attachment(const QString& name) {
    return {.name = name, .kind = ChatAttachment::Kind::text, .text = QStringLiteral("Inhalt")};
}

class InputBarTest : public ::testing::Test {
protected:
    // Declared before the bar, which is built from it: members are made in this order and
    // destroyed in reverse, so the bar never outlives its model.
    ChatModel model;
    InputBar bar{model};
};

}

TEST_F(InputBarTest, TheSendButtonIsLiveOnlyWhenSomethingCanBeSent) {
    struct Case {
        const char* input;
        bool pending;
        bool busy;
        bool loading;
        bool live;
        const char* symbol;
    };
    // Text or a waiting attachment makes Send live, and being busy or loading overrides both. In
    // the last case "Hallo" and a file are there, yet loading keeps the button dead, and the
    // symbol stays the arrow because only busy turns it into the hourglass.
    const Case cases[] = {
        {"", false, false, false, false, "arrow.up"},
        {"  \t ", false, false, false, false, "arrow.up"},
        {"\n\n", false, false, false, true, "arrow.up"},  // line breaks count, the model trims them
        {"Hallo", false, false, false, true, "arrow.up"},
        {"", true, false, false, true, "arrow.up"},
        {"Hallo", false, true, false, false, "hourglass"},
        {"Hallo", true, false, true, false, "arrow.up"},
    };
    for (const Case& c : cases) {
        // All four states are set in every round, since one model and bar serve the whole table
        // and a case would otherwise inherit what the one before it left.
        model.setInput(QString::fromUtf8(c.input));
        model.setPending(c.pending ? QList<ChatAttachment>{attachment(QStringLiteral("a.txt"))} : QList<ChatAttachment>{});
        model.setBusy(c.busy);
        model.setLoadingAttachments(c.loading);
        EXPECT_EQ(bar.canSend(), c.live) << c.input;
        EXPECT_EQ(bar.sendButton()->isEnabled(), c.live) << c.input;
        EXPECT_EQ(bar.sendButton()->property("symbol").toString(), QString::fromUtf8(c.symbol)) << c.input;
    }
}

TEST_F(InputBarTest, TheFieldAndTheModelsInputFollowEachOther) {
    QTest::keyClicks(bar.field(), QStringLiteral("Hallo"));
    EXPECT_EQ(model.input(), QStringLiteral("Hallo"));
    model.setInput(QStringLiteral("Von außen"));
    EXPECT_EQ(bar.field()->toPlainText(), QStringLiteral("Von außen"));
    // The line break is expected after "außen", so this also checks that the cursor stands at the
    // end once the model's text has replaced the typed one.
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(model.input(), QStringLiteral("Von außen\n"));
}

TEST_F(InputBarTest, ThePlaceholderAsksAboutTheAttachmentWhenOneWaits) {
    const UiLanguage german(Lang::de);
    // The fixture's bar was built before the language was set, so a second bar on the same model
    // is made under German.
    InputBar germanBar(model);
    EXPECT_EQ(germanBar.field()->placeholderText(), QStringLiteral("Nachricht schreiben …"));
    model.setPending({attachment(QStringLiteral("a.txt"))});
    EXPECT_EQ(germanBar.field()->placeholderText(), QStringLiteral("Frage zum Anhang …"));
}

TEST_F(InputBarTest, WaitingAttachmentsShowAsChipsThatCanBeRemoved) {
    const QList<ChatAttachment> waiting{attachment(QStringLiteral("a.txt")), attachment(QStringLiteral("b.csv")),
                                        attachment(QStringLiteral("c.pdf"))};
    model.setPending(waiting);
    ASSERT_EQ(bar.attachmentChips().size(), 3);
    // Index 1 is "b.csv". Removing the middle one shows that the click reaches the right
    // attachment and that the order of the other two holds.
    QTest::mouseClick(bar.attachmentChips().at(1)->findChild<QToolButton*>(QStringLiteral("removeAttachment")), Qt::LeftButton);

    ASSERT_EQ(model.pending().size(), 2);
    EXPECT_EQ(model.pending().at(0).name, QStringLiteral("a.txt"));
    EXPECT_EQ(model.pending().at(1).name, QStringLiteral("c.pdf"));
    // The names are read from the chips' own labels, so the check covers what is displayed and not
    // just the model's list.
    QStringList shown;
    for (const AttachmentChip* chip : bar.attachmentChips())
        shown.append(chip->findChild<QLabel*>(QStringLiteral("attachmentName"))->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.pdf")}));
}

// The chip row painted a grey band across the window's backdrop.
TEST(InputBarLook, TheBackdropShowsBesideTheAttachmentChips) {
    ChatModel model;
    QWidget backdrop;
    QPalette red = backdrop.palette();
    red.setColor(QPalette::Window, Qt::red);
    backdrop.setPalette(red);
    backdrop.setAutoFillBackground(true);
    backdrop.resize(600, 200);
    InputBar bar(model, &backdrop);
    // Anything of the bar that fills its background paints in its own colour.
    QPalette blue = bar.palette();
    blue.setColor(QPalette::Window, Qt::blue);
    bar.setPalette(blue);
    bar.setGeometry(backdrop.rect());
    backdrop.show();
    model.setPending({attachment(QStringLiteral("a.txt"))});
    // The chip gets its place in the layout here; its geometry below would mean nothing before.
    QCoreApplication::processEvents();

    // value(0) gives a null pointer for an empty list, so a missing chip fails the assertion below
    // instead of reading past the end.
    const AttachmentChip* chip = bar.attachmentChips().value(0);
    ASSERT_NE(chip, nullptr);
    // A point 40 px right of the chip at half its height: inside the chips' row but on no chip.
    // The next assertion makes sure it still lies on the backdrop.
    const QPoint beside = chip->mapTo(&backdrop, QPoint(chip->width() + 40, chip->height() / 2));
    ASSERT_LT(beside.x(), backdrop.width());
    // The grab paints the backdrop together with its children, so a blue pixel here means that
    // some part of the bar filled its background.
    EXPECT_EQ(backdrop.grab().toImage().pixelColor(beside), QColor(Qt::red));
}

namespace {
// Where `chip` lies in the chips' row, as far as the row shows it.
QRect shownPart(const InputBar& bar, const AttachmentChip* chip) {
    const ClearScroller* row = bar.chipScroller();
    // The chip's rectangle is moved into the viewport's coordinates and cut to it. A chip 28 px
    // high that starts at 90 in a viewport of 100 gives a part 10 px high; one wholly outside
    // gives an empty rectangle. The size equals the chip's only when all of it shows.
    const QRect inRow(chip->mapTo(row->viewport(), QPoint(0, 0)), chip->size());
    return inRow.intersected(row->viewport()->rect());
}
}

// At 520 px the third of three files showed as a sliver at the window's edge, faded out,
// and nothing said it was there: the chips wrap, and each shows whole.
TEST(InputBarChips, ChipsWrapSoThatEachShowsWhole) {
    struct Case {
        int width;
        int files;
    };
    for (const Case c : {Case{520, 3}, Case{420, 3}, Case{760, 5}, Case{300, 2}}) {
        ChatModel model;
        QWidget window;
        window.resize(c.width, 300);
        InputBar bar(model, &window);
        bar.setGeometry(window.rect());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QList<ChatAttachment> waiting;
        for (int i = 1; i <= c.files; ++i)
            waiting.append(attachment(QStringLiteral("rental-agreement-malmo-%1.txt").arg(i)));
        model.setPending(waiting);
        QTest::qWait(20);

        for (const AttachmentChip* chip : bar.attachmentChips()) {
            EXPECT_TRUE(chip->isVisible());
            EXPECT_EQ(shownPart(bar, chip).size(), chip->size())
                << c.width << " px, chip " << bar.attachmentChips().indexOf(chip);
            // The mapped point is one past the chip's last column, so equality is allowed: a chip
            // 200 px wide at x 320 ends exactly at the edge of a 520 px window.
            EXPECT_LE(chip->mapTo(&window, QPoint(chip->width(), 0)).x(), c.width) << c.width << " px";
        }
        // No sideways range, no faded edge and no vertical bar together mean that nothing is left
        // to scroll to in either direction.
        EXPECT_EQ(bar.chipScroller()->horizontalScrollBar()->maximum(), 0) << c.width << " px";
        EXPECT_EQ(bar.chipScroller()->fadedEdges(), Qt::Edges()) << c.width << " px";
        EXPECT_FALSE(bar.chipScroller()->verticalScrollBar()->isVisible()) << c.width << " px";
        const AttachmentChip* first = bar.attachmentChips().first();
        const AttachmentChip* last = bar.attachmentChips().last();
        // Only the narrow windows must wrap. At 760 px the test asks that the chips fit, not how
        // many lines they take.
        if (c.width <= 520)
            EXPECT_GT(last->y(), first->y()) << c.width << " px: the last chip wraps to a line of its own";
    }
}

// More files than three lines hold: the row stops growing, and the ordinary wheel and the
// keyboard bring the chips below into view.
class ManyChips : public ::testing::Test {
protected:
    // The window is exposed before the chips are made, so they are measured in a visible, styled
    // window. EXPECT stands here because the ASSERT macros return from the function and cannot be
    // used in a constructor.
    ManyChips() {
        backdrop.resize(420, 300);
        bar.setGeometry(backdrop.rect());
        backdrop.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        QList<ChatAttachment> waiting;
        for (int i = 1; i <= 8; ++i)
            waiting.append(attachment(QStringLiteral("bericht-%1.pdf").arg(i)));
        model.setPending(waiting);
        QTest::qWait(50);
    }

    QScrollBar* downwards() const { return bar.chipScroller()->verticalScrollBar(); }

    // One notch of the ordinary wheel over a chip's name, towards the chips below.
    void turnWheel() {
        // The turn starts at the innermost widget, the label, so it has to travel up through the
        // chip to the scroller as it would under a real pointer.
        QLabel* name = bar.attachmentChips().first()->findChild<QLabel*>(QStringLiteral("attachmentName"));
        const QPointF at(name->rect().center());
        // An angle of -120 is one notch towards the user, which scrolls down. The pixel delta
        // stays empty, as with an ordinary mouse wheel.
        QWheelEvent event(at, name->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Delivered as the desktop delivers it: only such a turn goes on to the widgets around.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // sendEvent would clear the spontaneous mark again, so the event goes to notify directly.
        qApp->notify(name, &event);
    }

    // The order matters: the bar is a child of the backdrop and also a member. Declared last, it
    // is destroyed first and leaves its parent, so the backdrop does not try to delete it.
    ChatModel model;
    QWidget backdrop;
    InputBar bar{model, &backdrop};
};

TEST_F(ManyChips, TheRowHoldsThreeLinesAndTheWheelBringsTheRestIntoView) {
    const int line = bar.attachmentChips().first()->height();
    // With chips 30 px high the row must be from 90 to 119 px: room for three lines, but not for a
    // fourth.
    EXPECT_GE(bar.chipScroller()->height(), 3 * line);
    EXPECT_LT(bar.chipScroller()->height(), 4 * line);
    ASSERT_GT(downwards()->maximum(), 0);
    EXPECT_TRUE(downwards()->isVisible()) << "nothing shows that more chips lie below";
    EXPECT_EQ(bar.chipScroller()->horizontalScrollBar()->maximum(), 0);
    const AttachmentChip* last = bar.attachmentChips().last();
    EXPECT_TRUE(shownPart(bar, last).isEmpty());
    // Far more notches than eight chips need; turns past the end leave the value at its maximum.
    for (int i = 0; i < 40; ++i)
        turnWheel();
    EXPECT_EQ(downwards()->value(), downwards()->maximum());
    EXPECT_EQ(shownPart(bar, last).size(), last->size());
}

TEST_F(ManyChips, AChipReachedByTheKeyboardShowsWhole) {
    for (AttachmentChip* chip : bar.attachmentChips()) {
        chip->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(shownPart(bar, chip).size(), chip->size()) << "chip " << bar.attachmentChips().indexOf(chip);
    }
}

// Chips made before the window showed measured themselves unpolished, and the row kept
// twice their height.
TEST(InputBarChips, ChipsWaitingBeforeTheWindowShowsGetARowOfTheirHeight) {
    ChatModel model;
    model.setPending({attachment(QStringLiteral("a.txt")), attachment(QStringLiteral("b.pdf"))});
    InputBar bar(model);
    bar.resize(520, 160);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QTest::qWait(20);

    const AttachmentChip* chip = bar.attachmentChips().first();
    // With room for the focus ring above and below.
    EXPECT_EQ(bar.chipScroller()->height(), chip->sizeHint().height() + 2 * FocusRing::reach);
    EXPECT_EQ(chip->height(), chip->sizeHint().height());
}

TEST_F(InputBarTest, WhileFilesLoadTheRowShowsTheReadingLine) {
    // isVisible is true only when all parents are shown too, so without this the first check would
    // fail whatever the model said.
    bar.show();
    model.setLoadingAttachments(true);
    EXPECT_TRUE(bar.findChild<QLabel*>(QStringLiteral("readingFiles"))->isVisible());
    EXPECT_TRUE(bar.attachmentChips().isEmpty());
    model.setLoadingAttachments(false);
    EXPECT_FALSE(bar.findChild<QLabel*>(QStringLiteral("readingFiles"))->isVisible());
}

// A file of countless pages took minutes with no way out: the row counts the pages read
// and Cancel drops the file without an error.
TEST_F(InputBarTest, ALongPdfShowsThePagesReadAndCancelDropsIt) {
    const UiLanguage german(Lang::de);
    InputBar germanBar(model);
    germanBar.show();
    // The pages are empty; their number alone makes reading last long enough for a page count to
    // appear and Cancel to be clicked.
    PdfBuilder builder;
    for (int page = 0; page < 3000; ++page)
        builder.addTextPage({});
    const ScratchFolder folder;
    folder.write(QStringLiteral("lang.pdf"), builder.build());

    auto loading = model.addAttachments({QUrl::fromLocalFile(folder.path(QStringLiteral("lang.pdf")))});
    const QDeadlineTimer deadline(20000);
    // Events are handled here so that progress can reach the label. The loop ends at the first
    // page count, when loading is over, or after 20 seconds, so a failure shows in the checks
    // below instead of hanging.
    while (!germanBar.readingLabel()->text().contains(QStringLiteral("Seite")) && model.loadingAttachments()
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lese Datei … Seite \\d+ von 3000$"))
                    .match(germanBar.readingLabel()->text())
                    .hasMatch())
        << germanBar.readingLabel()->text().toStdString();
    ASSERT_TRUE(germanBar.cancelLoadingButton()->isVisible());
    QTest::mouseClick(germanBar.cancelLoadingButton(), Qt::LeftButton);
    // The click only asks for the stop. The model's final state is read after the task has ended.
    TestTasks::wait(std::move(loading));

    EXPECT_FALSE(model.loadingAttachments());
    EXPECT_TRUE(model.pending().isEmpty());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_FALSE(germanBar.cancelLoadingButton()->isVisible());
}

// Removing one of many chips rebuilt them all, each counting the characters of its whole
// document again: the other chips stay as they are, and a new attachment adds one chip.
TEST(InputBarChips, RemovingOneChipOfManyLeavesTheOthersAsTheyAre) {
    ChatModel model;
    QList<ChatAttachment> documents;
    for (int i = 0; i < 40; ++i) {
        ChatAttachment document = attachment(QStringLiteral("buch%1.pdf").arg(i));
        document.fullText = QString(20000, u'x');
        documents.append(document);
    }
    model.setPending(documents);
    InputBar bar(model);
    bar.resize(520, 160);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // A copy of the pointers, compared by address below: a chip that was rebuilt would differ even
    // if it looked the same.
    QList<AttachmentChip*> chips = bar.attachmentChips();
    ASSERT_EQ(chips.size(), 40);

    QTest::mouseClick(chips.at(7)->findChild<QToolButton*>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    chips.removeAt(7);
    EXPECT_EQ(model.pending().size(), 39);
    EXPECT_EQ(bar.attachmentChips(), chips);

    model.setPending(model.pending() + QList<ChatAttachment>{attachment(QStringLiteral("neu.txt"))});
    ASSERT_EQ(bar.attachmentChips().size(), 40);
    EXPECT_EQ(bar.attachmentChips().mid(0, 39), chips);
    // "neu.txt" was appended last, so it must come first once the list is turned round.
    QList<ChatAttachment> reversed = model.pending();
    std::reverse(reversed.begin(), reversed.end());
    model.setPending(reversed);
    QApplication::processEvents();
    EXPECT_EQ(bar.attachmentChips().first()->findChild<QLabel*>(QStringLiteral("attachmentName"))->text(),
              QStringLiteral("neu.txt"));
    // Pairs compare y first and x second, which is reading order: a chip at y 0, x 200 comes
    // before one at y 34, x 0.
    const auto readingPlace = [](const QWidget* chip) { return std::pair(chip->y(), chip->x()); };
    EXPECT_LT(readingPlace(bar.attachmentChips().first()), readingPlace(bar.attachmentChips().last()))
        << "laid out in the new order";
}

// "Lese Datei …" sat after the chips and slid past the right edge, and Send stayed grey
// without a word why: the reading line has a line of its own inside the bar and says it.
TEST(InputBarChips, TheReadingLineStaysInSightBesideManyChipsAndSaysWhySendWaits) {
    const UiLanguage german(Lang::de);
    ChatModel model;
    QList<ChatAttachment> waiting;
    for (int i = 0; i < 20; ++i)
        waiting.append(attachment(QStringLiteral("Kapitel %1.pdf").arg(i)));
    model.setPending(waiting);
    // With text and attachments waiting, Send would be live, so loading is the only reason left
    // for it to be disabled at the end.
    model.setInput(QStringLiteral("Fasse zusammen"));
    InputBar bar(model);
    bar.resize(520, 220);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    model.setLoadingAttachments(true);
    QTest::qWait(50);

    QWidget* row = bar.readingLabel()->parentWidget();
    ASSERT_TRUE(row->isVisible());
    // A row inside the scroller could be scrolled out of sight with the chips, so it must lie
    // outside it.
    EXPECT_FALSE(bar.chipScroller()->isAncestorOf(row));
    EXPECT_TRUE(bar.rect().contains(QRect(row->mapTo(&bar, QPoint(0, 0)), row->size())));
    const auto* note = bar.findChild<QLabel*>(QStringLiteral("readingFilesNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Senden geht, sobald die Datei gelesen ist."));
    EXPECT_FALSE(bar.sendButton()->isEnabled());
}

TEST(AttachmentChip, StatusWordTellsALongDocumentFromAShortenedOne) {
    struct Case {
        Lang ui;
        bool fullText;
        bool truncated;
        QString word;
    };
    // A kept full text decides before the truncated flag, as the first case sets both and still
    // expects "lang". The count is grouped as the language does it: point, comma or no-break
    // space. With neither set there is no word.
    const Case cases[] = {
        {Lang::de, true, true, QStringLiteral("lang · 12.345 Zeichen")},
        {Lang::en, true, false, QStringLiteral("long · 12,345 characters")},
        {Lang::sv, true, false, QStringLiteral("lång · 12\u00a0345 tecken")},
        {Lang::de, false, true, QStringLiteral("gekürzt")},
        {Lang::en, false, false, QString()},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        ChatAttachment document = attachment(QStringLiteral("buch.pdf"));
        document.truncated = c.truncated;
        if (c.fullText)
            document.fullText = QString(12345, u'x');
        EXPECT_EQ(AttachmentChip::statusWord(document), c.word);
    }
}

// The note "Senden geht, sobald die Datei gelesen ist." broke into two squeezed lines, cut
// at their top and bottom: at the narrowest window and wider ones, in each language, the
// note stands on one whole line with the height the font needs, inside its row and the bar.
TEST(InputBarChips, TheReadingNoteStandsWholeOnOneLine) {
    struct Case {
        Lang ui;
        int width;
    };
    const Case cases[] = {{Lang::de, 520}, {Lang::de, 760}, {Lang::de, 1200}, {Lang::en, 520}, {Lang::sv, 520}};
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        ChatModel model;
        model.setPending({attachment(QStringLiteral("Mietvertrag.pdf"))});
        InputBar bar(model);
        bar.resize(c.width, 220);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        model.setLoadingAttachments(true);
        QTest::qWait(50);

        const auto* note = bar.findChild<QLabel*>(QStringLiteral("readingFilesNote"));
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->isVisible());
        const std::string at = c.ui.rawValue().toStdString() + " " + std::to_string(c.width);
        const QFontMetrics metrics(note->font());
        // The label's inner width must hold the whole text on one line, and its inner height a
        // full line of the font; a wrapped or clipped note fails one of the two.
        EXPECT_GE(note->contentsRect().width(), metrics.horizontalAdvance(note->text())) << at;
        EXPECT_GE(note->contentsRect().height(), metrics.height()) << at;
        EXPECT_GE(note->height(), note->sizeHint().height()) << at;
        const QWidget* row = note->parentWidget();
        EXPECT_TRUE(row->rect().contains(note->geometry())) << at;
        EXPECT_TRUE(bar.rect().contains(QRect(row->mapTo(&bar, QPoint(0, 0)), row->size()))) << at;
    }
}
