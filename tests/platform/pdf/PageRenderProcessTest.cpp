#include "platform/pdf/PageRenderProcess.h"
#include "platform/pdf/PdfDocument.h"
#include "support/HostilePdfs.h"
#include "support/PdfBuilder.h"

#include <QElapsedTimer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
using Outcome = PageRenderProcess::Outcome;

QImage scan() {
    QImage image(120, 170, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(10, 10, 60, 8), Qt::black);
    return image;
}

struct Hostile {
    const char* name;
    QByteArray pdf;
};

std::vector<Hostile> hostilePdfs() {
    return {{"pattern of glyphs", HostilePdfs::patternOfGlyphs()},
            {"pattern of lines", HostilePdfs::patternOfLines()},
            {"forms of lines", HostilePdfs::formsOfLines()},
            {"scan over forms", HostilePdfs::scanOverFormsOfLines(scan())},
            {"Type 3 fan-out", HostilePdfs::type3FanOut()}};
}
}

TEST(PageRenderProcess, DrawsThePageAsPopplerDoesInShadesOfGrey) {
    const QByteArray pdf = PdfBuilder().addScanPage(scan(), {842, 595}).addTextPage({QStringLiteral("Zweite")}).build();

    const PageRenderProcess::Rendered first = PageRenderProcess::render(pdf, 0, 2000, QDeadlineTimer(60000));

    EXPECT_EQ(first.outcome, Outcome::drawn);
    EXPECT_EQ(first.image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(first.image, PdfDocument::open(pdf)->render(0, 2000).convertToFormat(QImage::Format_Grayscale8));
    EXPECT_EQ(first.image.size(), QSize(2000, 1413));
    EXPECT_EQ(PageRenderProcess::render(pdf, 1, 300, QDeadlineTimer(60000)).image.size(), QSize(211, 300));
}

TEST(PageRenderProcess, FailsForWhatCannotBeDrawn) {
    const QByteArray pdf = PdfBuilder().addTextPage({QStringLiteral("Eine Seite")}).build();
    const struct {
        const char* name;
        QByteArray pdf;
        int index;
    } cases[] = {
        {"no PDF", "kein PDF", 0},
        {"no such page", pdf, 1},
        {"locked", PdfBuilder().addTextPage({QStringLiteral("Geheim")}).lockWithPassword().build(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageRenderProcess::Rendered rendered = PageRenderProcess::render(c.pdf, c.index, 500, QDeadlineTimer(60000));
        EXPECT_EQ(rendered.outcome, Outcome::failed);
        EXPECT_TRUE(rendered.image.isNull());
    }
}

// Each of these pages kept Poppler drawing for minutes, its abort check never asked.
TEST(PageRenderProcess, APageThatDrawsWithoutEndIsEndedAtTheDeadlineOrWhenStopped) {
    for (const Hostile& hostile : hostilePdfs()) {
        SCOPED_TRACE(hostile.name);
        QElapsedTimer clock;
        clock.start();
        const PageRenderProcess::Rendered late = PageRenderProcess::render(hostile.pdf, 0, 2000, QDeadlineTimer(300));
        EXPECT_EQ(late.outcome, Outcome::outOfTime);
        EXPECT_TRUE(late.image.isNull());
        EXPECT_LT(clock.elapsed(), 300 + 2000);

        clock.restart();
        const PageRenderProcess::Rendered stopped = PageRenderProcess::render(
            hostile.pdf, 0, 2000, QDeadlineTimer(QDeadlineTimer::Forever), [&] { return clock.elapsed() > 200; });
        EXPECT_EQ(stopped.outcome, Outcome::stopped);
        EXPECT_LT(clock.elapsed(), 200 + 2000);
    }
}
