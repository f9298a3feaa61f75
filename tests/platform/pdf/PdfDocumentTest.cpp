#include "platform/pdf/PdfDocument.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

TEST(PdfDocument, GivesTheTextOfEveryPage) {
    const std::optional<PdfDocument> document =
        PdfDocument::open(PdfBuilder()
                              .addTextPage({QStringLiteral("Erste Seite"), QStringLiteral("mit Umlauten: äöü ß")})
                              .addTextPage({QStringLiteral("Zweite Seite")})
                              .build());

    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->text(), QStringLiteral("Erste Seite\nmit Umlauten: äöü ß\nZweite Seite"));
}

TEST(PdfDocument, RendersAPageOnWhiteIntoTheAskedSize) {
    QImage scan(60, 40, QImage::Format_RGB32);
    scan.fill(Qt::black);
    const std::optional<PdfDocument> document =
        PdfDocument::open(PdfBuilder().addScanPage(scan, {300, 200}).addTextPage({}).build());
    ASSERT_TRUE(document);

    EXPECT_EQ(document->pageSize(0), QSizeF(300, 200));
    EXPECT_EQ(document->pageSize(1), QSizeF(595, 842));
    EXPECT_EQ(document->pageSize(2), std::nullopt);

    const QImage page = document->render(0, 2.0, {600, 400});
    EXPECT_EQ(page.size(), QSize(600, 400));
    EXPECT_EQ(qGray(page.pixel(300, 200)), 0);
    const QImage empty = document->render(1, 1.0, {595, 842});
    EXPECT_EQ(empty.pixel(300, 400), qRgb(255, 255, 255));
    EXPECT_TRUE(document->render(2, 1.0, {10, 10}).isNull());
    EXPECT_TRUE(document->render(0, 1.0, {0, 10}).isNull());
}

TEST(PdfDocument, DoesNotOpenWhatIsNoPdf) {
    EXPECT_FALSE(PdfDocument::open(QByteArray()));
    EXPECT_FALSE(PdfDocument::open("%PDF-1.4 but nothing else"));
}

// Poppler crashes on page calls of a document it could not unlock.
TEST(PdfDocument, DoesNotOpenAPdfLockedByAPassword) {
    EXPECT_FALSE(PdfDocument::open(PdfBuilder().addTextPage({QStringLiteral("Geheim")}).lockWithPassword().build()));
    EXPECT_TRUE(PdfDocument::open(PdfBuilder().addTextPage({QStringLiteral("Offen")}).build()));
}

// 200,000 empty pages took minutes before the loader could say there was no text.
TEST(PdfDocument, ReadingTextStopsWhenItsTimeIsUp) {
    PdfBuilder builder;
    for (int page = 0; page < 5000; ++page)
        builder.addTextPage({});
    builder.addTextPage({QStringLiteral("Letzte Seite")});
    const std::optional<PdfDocument> document = PdfDocument::open(builder.build());
    ASSERT_TRUE(document);

    EXPECT_EQ(document->text(std::chrono::milliseconds(1)), std::nullopt);
    const std::optional<QString> text = document->text(std::chrono::minutes(5));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->endsWith(QStringLiteral("Letzte Seite")));
}
