/*
 * Checks that PDF pages are opened, measured and drawn within the calling process, and that a
 * missing page or an empty size gives an empty result instead of a crash.
 */
#include "platform/pdf/PdfPages.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

TEST(PdfPages, RendersAPageOnWhiteIntoTheAskedSize) {
    QImage scan(60, 40, QImage::Format_RGB32);
    scan.fill(Qt::black);
    const std::unique_ptr<PdfPages> document =
        PdfPages::open(PdfBuilder().addScanPage(scan, {300, 200}).addTextPage({}).build());
    ASSERT_TRUE(document);

    // Sizes are in points. The second page, added without a size, is A4 upright.
    EXPECT_EQ(document->pageSize(0), QSizeF(300, 200));
    EXPECT_EQ(document->pageSize(1), QSizeF(595, 842));
    EXPECT_EQ(document->pageSize(2), std::nullopt);

    // Scale 2.0 turns 300 × 200 points into exactly the 600 × 400 pixels asked for.
    const QImage page = document->render(0, 2.0, {600, 400});
    EXPECT_EQ(page.size(), QSize(600, 400));
    EXPECT_EQ(qGray(page.pixel(300, 200)), 0);
    const QImage empty = document->render(1, 1.0, {595, 842});
    EXPECT_EQ(empty.pixel(300, 400), qRgb(255, 255, 255));
    EXPECT_TRUE(document->render(2, 1.0, {10, 10}).isNull());
    EXPECT_TRUE(document->render(0, 1.0, {0, 10}).isNull());
    // The longer side as asked, the other cut to whole pixels.
    EXPECT_EQ(document->render(0, 1000).size(), QSize(1000, 666));
    // Pages count from 0, so index 2 is one past the end.
    EXPECT_TRUE(document->render(2, 1000).isNull());
}

TEST(PdfPages, DoesNotOpenWhatIsNoPdfNorAPdfLockedByAPassword) {
    EXPECT_FALSE(PdfPages::open(QByteArray()));
    EXPECT_FALSE(PdfPages::open("%PDF-1.4 but nothing else"));
    EXPECT_FALSE(PdfPages::open(PdfBuilder().addTextPage({QStringLiteral("Geheim")}).lockWithPassword().build()));
}
