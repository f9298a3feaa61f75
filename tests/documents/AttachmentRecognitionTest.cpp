/*
 * Runs whole attachments through ChatAttachment::load and compares the text that comes back with
 * text known beforehand. One picture serves three tests: loaded directly, wrapped as a one-page
 * scanned PDF, and placed around a blank page in a three-page one. The fourth test paints a
 * two-column page itself and scores the result word by word, so a few misread words do not fail
 * it. Each test waits for the load task before it looks at the attachment, and a PDF has to be
 * written before its load starts.
 */
#include "documents/ChatAttachment.h"
#include "support/PdfBuilder.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <vector>
#include <gtest/gtest.h>

// Real recognition with Tesseract: slow, so only these four.
namespace {
const QString fixture = TestEnvironment::fixturePath(QStringLiteral("documents/gruesse.png"));
// Compared exactly, umlauts and line breaks included, so the fixture picture and this string can
// only change together.
const QString expected = QStringLiteral("Grüße aus München\nGröße: 12 Äpfel\nÜbermorgen früh");
}

TEST(AttachmentRecognition, ReadsGermanTextOfATransparentImageAgainstWhite) {
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(fixture)));

    EXPECT_EQ(attachment.kind, ChatAttachment::Kind::image);
    EXPECT_EQ(attachment.text, QStringLiteral("Im Bild erkannter Text:\n") + expected);
}

TEST(AttachmentRecognition, ReadsAScannedPdfPage) {
    const QImage page(fixture);
    // An unreadable fixture gives a null image of size 0 by 0; stop before a PDF is built from it.
    ASSERT_FALSE(page.isNull());
    const ScratchFolder folder;
    // At 72 PDF points to the inch, 0.75 points per pixel makes this a scan of 96 dpi.
    folder.write(QStringLiteral("scan.pdf"),
                 PdfBuilder().addScanPage(page, QSizeF(page.width() * 0.75, page.height() * 0.75)).build());

    const ChatAttachment attachment =
        TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("scan.pdf")))));

    EXPECT_EQ(attachment.kind, ChatAttachment::Kind::pdf);
    EXPECT_EQ(attachment.text, QStringLiteral("Eingescanntes PDF mit 1 Seite, Text per Texterkennung gelesen.\n"
                                              "[Seite 1]\n") +
                                   expected);
}

// The pages of one file share an engine: what it read on one page must not carry over.
TEST(AttachmentRecognition, ReadsEveryPageOfAScanWithOneEngine) {
    const QImage page(fixture);
    ASSERT_FALSE(page.isNull());
    // A new QImage holds uninitialised pixels; only the fill makes the page blank.
    QImage blank(page.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QSizeF size(page.width() * 0.75, page.height() * 0.75);
    const ScratchFolder folder;
    folder.write(QStringLiteral("scan.pdf"),
                 PdfBuilder().addScanPage(page, size).addScanPage(blank, size).addScanPage(page, size).build());

    const ChatAttachment attachment =
        TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("scan.pdf")))));

    // The blank page counts among the 3 pages but gets no heading, so [Seite 3] follows page 1
    // directly.
    EXPECT_EQ(attachment.text, QStringLiteral("Eingescanntes PDF mit 3 Seiten, Text per Texterkennung gelesen.\n"
                                              "[Seite 1]\n") +
                                   expected + QStringLiteral("\n\n[Seite 3]\n") + expected);
}

namespace {
const QStringList leftAbove{
    QStringLiteral("Der alte Hafen lag still im Morgennebel."),
    QStringLiteral("Fischer zogen ihre Netze an Land."),
};
const QStringList leftBelow{
    QStringLiteral("Sie zählten den Fang des frühen Tages"),
    QStringLiteral("und trugen die Kisten zum Markt."),
};
const QStringList rightColumn{
    QStringLiteral("Am Markt boten Händler frisches Brot,"),
    QStringLiteral("Käse und Äpfel aus dem Umland an."),
    QStringLiteral("Die Glocke schlug sieben Uhr morgens."),
    QStringLiteral("Kinder liefen lachend zur Schule hin."),
};

// A book page as a scanner sees it: two columns side by side, a picture in the left one.
QImage bookPage() {
    QImage page(2300, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 90, 90));
    // The picture spans y 250 to 580, between the left column's baselines 190 and 660, while
    // right-hand lines at 260 and 330 run beside it.
    painter.drawRect(80, 250, 760, 330);
    painter.setBrush(QColor(200, 200, 200));
    painter.drawEllipse(QPoint(300, 415), 110, 110);
    painter.drawPolygon(QPolygon({QPoint(480, 560), QPoint(640, 290), QPoint(800, 560)}));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(36);
    painter.setFont(font);
    // The shapes were drawn without a pen, but text needs one to show.
    painter.setPen(Qt::black);
    // drawText takes the baseline: from top 120 the lines stand at 120, 190, 260, the same heights
    // in both columns.
    const auto column = [&](const QStringList& lines, int x, int top) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(x, int(top + i * 70), lines.at(i));
    };
    column(leftAbove, 80, 120);
    column(leftBelow, 80, 660);
    column(rightColumn, 1350, 120);
    return page;
}

// Punctuation and line breaks become spaces, so "Brot,\nKäse" gives "brot" and "käse", and neither
// line breaks nor capitals affect the score.
QStringList wordsOf(const QString& text) {
    QString letters = text;
    for (QChar& c : letters)
        if (!c.isLetterOrNumber())
            c = u' ';
    return letters.toLower().split(u' ', Qt::SkipEmptyParts);
}

// How alike two texts are word by word, in order: 1 for the same words in the same order.
double similarity(const QString& a, const QString& b) {
    const QStringList x = wordsOf(a);
    const QStringList y = wordsOf(b);
    std::vector<std::vector<int>> common(size_t(x.size() + 1), std::vector<int>(size_t(y.size() + 1), 0));
    for (qsizetype i = 1; i <= x.size(); ++i)
        for (qsizetype j = 1; j <= y.size(); ++j)
            common[size_t(i)][size_t(j)] = x.at(i - 1) == y.at(j - 1) ? common[size_t(i - 1)][size_t(j - 1)] + 1
                                                                     : std::max(common[size_t(i - 1)][size_t(j)],
                                                                                common[size_t(i)][size_t(j - 1)]);
    return 2.0 * common[size_t(x.size())][size_t(y.size())] / double(x.size() + y.size());
}
}

// Read as one block, the lines of both columns interleave; page layout keeps each column whole.
TEST(AttachmentRecognition, AScannedBookPageWithAPictureKeepsItsColumnsInReadingOrder) {
    const QImage page = bookPage();
    const ScratchFolder folder;
    folder.write(QStringLiteral("buchseite.pdf"),
                 PdfBuilder().addScanPage(page, QSizeF(page.width() * 0.24, page.height() * 0.24)).build());

    const ChatAttachment attachment =
        TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("buchseite.pdf")))));

    const QString known = (leftAbove + leftBelow + rightColumn).join(u'\n');
    // Without the page heading this is empty, which scores 0 and fails.
    const QString read = attachment.text.section(QStringLiteral("[Seite 1]\n"), 1);
    // The known text has 51 words: five misread ones still pass with 92 / 102, six fail with 90 /
    // 102.
    EXPECT_GT(similarity(read, known), 0.9) << read.toStdString();
}
