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

ChatAttachment attachment(const QString& name) {
    return {.name = name, .kind = ChatAttachment::Kind::text, .text = QStringLiteral("Inhalt")};
}

class InputBarTest : public ::testing::Test {
protected:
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
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(model.input(), QStringLiteral("Von außen\n"));
}

TEST_F(InputBarTest, ThePlaceholderAsksAboutTheAttachmentWhenOneWaits) {
    const UiLanguage german(Lang::de);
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
    QTest::mouseClick(bar.attachmentChips().at(1)->findChild<QToolButton*>(QStringLiteral("removeAttachment")), Qt::LeftButton);

    ASSERT_EQ(model.pending().size(), 2);
    EXPECT_EQ(model.pending().at(0).name, QStringLiteral("a.txt"));
    EXPECT_EQ(model.pending().at(1).name, QStringLiteral("c.pdf"));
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
    QCoreApplication::processEvents();

    const AttachmentChip* chip = bar.attachmentChips().value(0);
    ASSERT_NE(chip, nullptr);
    const QPoint beside = chip->mapTo(&backdrop, QPoint(chip->width() + 40, chip->height() / 2));
    ASSERT_LT(beside.x(), backdrop.width());
    EXPECT_EQ(backdrop.grab().toImage().pixelColor(beside), QColor(Qt::red));
}

// Chips past the bar's edge could be reached only with a horizontal wheel, and nothing
// showed they were there.
class ManyChips : public ::testing::Test {
protected:
    ManyChips() {
        QPalette red = backdrop.palette();
        red.setColor(QPalette::Window, Qt::red);
        backdrop.setPalette(red);
        backdrop.setAutoFillBackground(true);
        backdrop.resize(420, 160);
        bar.setGeometry(backdrop.rect());
        backdrop.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        QList<ChatAttachment> waiting;
        for (int i = 1; i <= 8; ++i)
            waiting.append(attachment(QStringLiteral("bericht-%1.pdf").arg(i)));
        model.setPending(waiting);
        QTest::qWait(50);
    }

    QScrollBar* sideways() const { return bar.chipScroller()->horizontalScrollBar(); }

    // One notch of the ordinary wheel over a chip's name, towards the chips beyond.
    void turnWheel() {
        QLabel* name = bar.attachmentChips().first()->findChild<QLabel*>(QStringLiteral("attachmentName"));
        const QPointF at(name->rect().center());
        QWheelEvent event(at, name->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Delivered as the desktop delivers it: only such a turn goes on to the widgets around.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(name, &event);
    }

    // The colour on screen a few pixels inside the chips' right edge (left of the focus
    // ring's room), halfway down the chips.
    QColor besideRightEdge() {
        const ClearScroller* row = bar.chipScroller();
        const QPoint at = row->mapTo(&backdrop, QPoint(row->width() - FocusRing::reach - 3, row->height() / 2));
        return backdrop.grab().toImage().pixelColor(at);
    }

    // Puts the chip under the row's right edge.
    void chipUnderRightEdge(const AttachmentChip* chip) {
        sideways()->setValue(chip->x() + chip->width() / 2 - bar.chipScroller()->width());
        QApplication::processEvents();
    }

    ChatModel model;
    QWidget backdrop;
    InputBar bar{model, &backdrop};
};

TEST_F(ManyChips, TheOrdinaryWheelBringsTheChipsBeyondTheEdgeIntoView) {
    ASSERT_GT(sideways()->maximum(), 0);
    EXPECT_EQ(sideways()->value(), 0);
    turnWheel();
    EXPECT_GT(sideways()->value(), 0);
    for (int i = 0; i < 40; ++i)
        turnWheel();
    EXPECT_EQ(sideways()->value(), sideways()->maximum());
    const AttachmentChip* last = bar.attachmentChips().last();
    EXPECT_LE(last->mapTo(bar.chipScroller(), QPoint(last->width(), 0)).x(), bar.chipScroller()->width());
}

// The chips melt into the backdrop at an edge past which more chips lie, and only there.
TEST_F(ManyChips, TheEdgeFadesWhileMoreChipsLieBeyondIt) {
    const QColor chipColour = [&] {
        const AttachmentChip* first = bar.attachmentChips().first();
        return backdrop.grab().toImage().pixelColor(first->mapTo(&backdrop, QPoint(4, first->height() / 2)));
    }();
    ASSERT_GT(chipColour.green(), 100) << "the chip is not red";

    chipUnderRightEdge(bar.attachmentChips().at(2));
    EXPECT_EQ(bar.chipScroller()->fadedEdges(), Qt::LeftEdge | Qt::RightEdge);
    const QColor faded = besideRightEdge();
    EXPECT_GT(faded.red(), 200);
    EXPECT_LT(faded.green(), 40) << "the chip under the edge shows in full";

    sideways()->setValue(sideways()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(bar.chipScroller()->fadedEdges(), Qt::LeftEdge);
    EXPECT_GT(besideRightEdge().green(), 100) << "the last chip fades though nothing lies beyond it";

    model.setPending({attachment(QStringLiteral("a.txt"))});
    QApplication::processEvents();
    EXPECT_EQ(bar.chipScroller()->fadedEdges(), Qt::Edges());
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
    PdfBuilder builder;
    for (int page = 0; page < 3000; ++page)
        builder.addTextPage({});
    const ScratchFolder folder;
    folder.write(QStringLiteral("lang.pdf"), builder.build());

    auto loading = model.addAttachments({QUrl::fromLocalFile(folder.path(QStringLiteral("lang.pdf")))});
    const QDeadlineTimer deadline(20000);
    while (!germanBar.readingLabel()->text().contains(QStringLiteral("Seite")) && model.loadingAttachments()
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lese Datei … Seite \\d+ von 3000$"))
                    .match(germanBar.readingLabel()->text())
                    .hasMatch())
        << germanBar.readingLabel()->text().toStdString();
    ASSERT_TRUE(germanBar.cancelLoadingButton()->isVisible());
    QTest::mouseClick(germanBar.cancelLoadingButton(), Qt::LeftButton);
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
    QList<AttachmentChip*> chips = bar.attachmentChips();
    ASSERT_EQ(chips.size(), 40);

    QTest::mouseClick(chips.at(7)->findChild<QToolButton*>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    chips.removeAt(7);
    EXPECT_EQ(model.pending().size(), 39);
    EXPECT_EQ(bar.attachmentChips(), chips);

    model.setPending(model.pending() + QList<ChatAttachment>{attachment(QStringLiteral("neu.txt"))});
    ASSERT_EQ(bar.attachmentChips().size(), 40);
    EXPECT_EQ(bar.attachmentChips().mid(0, 39), chips);
    QList<ChatAttachment> reversed = model.pending();
    std::reverse(reversed.begin(), reversed.end());
    model.setPending(reversed);
    QApplication::processEvents();
    EXPECT_EQ(bar.attachmentChips().first()->findChild<QLabel*>(QStringLiteral("attachmentName"))->text(),
              QStringLiteral("neu.txt"));
    EXPECT_LT(bar.attachmentChips().first()->x(), bar.attachmentChips().last()->x()) << "laid out in the new order";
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
    model.setInput(QStringLiteral("Fasse zusammen"));
    InputBar bar(model);
    bar.resize(520, 220);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    model.setLoadingAttachments(true);
    QTest::qWait(50);

    QWidget* row = bar.readingLabel()->parentWidget();
    ASSERT_TRUE(row->isVisible());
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
        EXPECT_GE(note->contentsRect().width(), metrics.horizontalAdvance(note->text())) << at;
        EXPECT_GE(note->contentsRect().height(), metrics.height()) << at;
        EXPECT_GE(note->height(), note->sizeHint().height()) << at;
        const QWidget* row = note->parentWidget();
        EXPECT_TRUE(row->rect().contains(note->geometry())) << at;
        EXPECT_TRUE(bar.rect().contains(QRect(row->mapTo(&bar, QPoint(0, 0)), row->size()))) << at;
    }
}
