/*
 * Checks how pictures are reduced and how scanned PDFs become text through a replaceable
 * recognizer. The tests install a recognizer first, then run the PDF through
 * PictureAttachment::ocrPDF or ChatAttachment::load and compare the text with what the recognizer
 * saw. Cancelling goes through a LoadProgress shared between the test, the load and sometimes the
 * recognizer. The last test measures time as well, with pages that are very slow to draw.
 */
#include "FakeRecognizer.h"
#include "documents/ChatAttachment.h"
#include "documents/PictureAttachment.h"
#include "support/HostilePdfs.h"
#include "support/PdfBuilder.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A white page with a black bar near its top left corner, so that it differs from a blank scan.
// The size must exceed the bar's 22 by 8 pixel reach for the whole bar to show.
QImage marked(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so nothing is painting on the image
    // any more when it is returned.
    QPainter(&image).fillRect(QRect(2, 2, 20, 6), Qt::black);
    return image;
}

// Reads "Text" on every page, and the user cancels the load while the first one is read.
class CancelledWhileReading final : public TextRecognizer {
public:
    explicit CancelledWhileReading(std::shared_ptr<LoadProgress> progress) : m_progress(std::move(progress)) {}

    // Cancels before returning, yet still delivers its text: the page being read counts as
    // finished, and only the pages after it can be dropped.
    QCoro::Task<QString> recognize(QImage) override {
        ++pagesRead;
        m_progress->cancel();
        co_return QStringLiteral("Text");
    }

    int pagesRead = 0;

private:
    std::shared_ptr<LoadProgress> m_progress;
};
}

TEST(ChatAttachmentFlattened, ReducesToTwoThousandPixelsOnWhiteAndNeverEnlarges) {
    struct Case {
        QSize input;
        QSize output;
    };
    // The longer side is brought down to 2000 and the other follows, rounded down: 3000 x 2000 /
    // 4001 is 1499.6, so 1499.
    const Case cases[] = {
        {{4000, 3000}, {2000, 1500}},
        {{800, 600}, {800, 600}},
        {{3000, 4001}, {1499, 2000}},
    };
    for (const Case& c : cases) {
        QImage input(c.input, QImage::Format_ARGB32);
        input.fill(Qt::transparent);
        const QImage output = PictureAttachment::flattened(input);
        EXPECT_EQ(output.size(), c.output);
        EXPECT_FALSE(output.hasAlphaChannel());
        EXPECT_EQ(output.pixel(c.output.width() / 2, c.output.height() / 2), qRgb(255, 255, 255))
            << "transparent parts turn white";
    }

    // Reduced to 2000 high, the width would be 1 x 2000 / 5000 = 0.4. The picture is expected back
    // as it was, still above the limit and still transparent.
    QImage sliver(1, 5000, QImage::Format_ARGB32);  // would be 0 pixels wide
    sliver.fill(Qt::transparent);
    EXPECT_EQ(PictureAttachment::flattened(sliver), sliver);
}

TEST(ChatAttachmentOcrPdf, RendersPagesAtTwoThousandPixelsAndSkipsThoseWithoutText) {
    const auto recognizer = FakeRecognizer::install(QStringLiteral("Text"));
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QByteArray pdf = PdfBuilder()
                               .addScanPage(marked({100, 141}), {595, 842})
                               .addScanPage(blank, {595, 842})
                               .addScanPage(marked({141, 100}), {842, 595})
                               .build();

    // The blank page leaves no entry, but the numbering still follows the PDF, so page 3 is not
    // renumbered to 2.
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(pdf, 20)).text, QStringLiteral("[Seite 1]\nText\n\n[Seite 3]\nText"));
    // Three sizes mean the blank page was rendered and handed over as well; it drops out only for
    // want of text. The longer side becomes 2000 in either orientation: 595 x 2000 / 842 gives
    // 1413.
    EXPECT_EQ(recognizer->sizes(), (QList<QSize>{{1413, 2000}, {1413, 2000}, {2000, 1413}}));

    // With a limit of one page the third page's text is missing. Bytes that are no PDF give empty
    // text instead of an exception.
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(pdf, 1)).text, QStringLiteral("[Seite 1]\nText"));
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF("kein PDF", 20)).text, QString());
}

TEST(ChatAttachmentOcrPdf, ACancelledLoadRecognisesNoFurtherPage) {
    const QByteArray pdf = PdfBuilder()
                               .addScanPage(marked({100, 141}))
                               .addScanPage(marked({100, 141}))
                               .addScanPage(marked({100, 141}))
                               .build();
    // The recognizer cancels the same progress object that ocrPDF watches. Without that shared
    // object the count below would reach 3.
    const auto progress = std::make_shared<LoadProgress>();
    const auto recognizer = std::make_shared<CancelledWhileReading>(progress);
    TextRecognizer::install(recognizer);

    // Called directly, ocrPDF returns what was read before the cancel; the load further down
    // throws for the same event and returns nothing.
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(pdf, 20, progress)).text, QStringLiteral("[Seite 1]\nText"));
    EXPECT_EQ(recognizer->pagesRead, 1);

    const ScratchFolder folder;
    folder.write(QStringLiteral("scan.pdf"), pdf);
    // A fresh pair is needed: the first progress is already cancelled and the first recognizer has
    // already counted a page.
    const auto loading = std::make_shared<LoadProgress>();
    const auto cancelling = std::make_shared<CancelledWhileReading>(loading);
    TextRecognizer::install(cancelling);
    EXPECT_THROW(TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("scan.pdf"))),
                                                      loading)),
                 LoadCancelled);
    EXPECT_EQ(cancelling->pagesRead, 1);
}

// Pages that keep Poppler drawing for minutes, whatever its abort check says: the budget for
// drawing and Cancel hold all the same, and no page reaches recognition.
TEST(ChatAttachmentOcrPdf, APageThatDrawsWithoutEndIsGivenUpAtTheBudgetOrOnCancel) {
    const auto recognizer = FakeRecognizer::install(QStringLiteral("Text"));
    const struct {
        const char* name;
        QByteArray pdf;
    } cases[] = {
        {"pattern of glyphs", HostilePdfs::patternOfGlyphs()},
        {"pattern of lines", HostilePdfs::patternOfLines()},
        {"forms of lines", HostilePdfs::formsOfLines()},
        {"scan over forms", HostilePdfs::scanOverFormsOfLines(marked({100, 141}))},
        {"Type 3 fan-out", HostilePdfs::type3FanOut()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        // No progress is passed, so only the budget of 400 ms can end the drawing, and the outcome
        // is a refusal. The 2000 ms added below are slack for stopping the work on a slow machine.
        EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(c.pdf, 20, nullptr, std::chrono::milliseconds(400))).refusal,
                  AttachmentLoadError::Case::tooLong);
        EXPECT_LT(clock.elapsed(), 400 + 2000);

        const auto progress = std::make_shared<LoadProgress>();
        // The timer needs a running event loop, so the cancel can only arrive while the wait below
        // handles events. The lambda's copy of the pointer keeps the progress alive until then.
        QTimer::singleShot(300, [progress] { progress->cancel(); });
        clock.restart();
        // No budget is given here, so the cancel has to end the call well before the default one.
        // It gives empty text, as no page was finished.
        EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(c.pdf, 20, progress)).text, QString());
        EXPECT_LT(clock.elapsed(), 300 + 2000);
    }
    // Checked once after the loop, this covers both runs of every case.
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}
