#include "platform/pdf/PdfDocument.h"
#include "support/PdfBuilder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
// One page whose forms draw forms: 2 KB that ask for times^levels text draws.
QByteArray formsInForms(int levels, int times, const QString& word = QStringLiteral("Fan")) {
    return PdfBuilder()
        .addPage({.lines = {QStringLiteral("Ein echter Text")}, .formLevels = levels, .formTimes = times, .formWord = word})
        .build();
}
}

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

// A few forms inside forms are read as any page.
TEST(PdfDocument, ReadsTheTextOfFormsInsideForms) {
    const std::optional<PdfDocument> document = PdfDocument::open(formsInForms(2, 3));
    ASSERT_TRUE(document);
    const std::optional<QString> text = document->text(std::chrono::minutes(5));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QStringLiteral("Ein echter Text"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("Fan"))) << text->toStdString();
}

// Six levels of forms, each drawing the next ten times, are a million text draws on one page:
// the reading kept going for good, as time and stopping were asked only between pages. Poppler
// itself asks only after some work in one content stream: forms that draw nothing visible
// are never asked about.
TEST(PdfDocument, OnePageOfFormsInFormsStopsAtTheBudgetAndWhenStopped) {
    struct Case {
        const char* what;
        QByteArray pdf;
    };
    const Case cases[] = {
        {"a million words", formsInForms(6, 10)},
        {"a hundred million empty words", formsInForms(8, 10, QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.pdf.size(), 4096);
        const std::optional<PdfDocument> document = PdfDocument::open(c.pdf);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->pageCount(), 1);

        QElapsedTimer clock;
        clock.start();
        int pagesReported = 0;
        EXPECT_EQ(document->text(std::chrono::milliseconds(300), [&](int, int) { ++pagesReported; }), std::nullopt);
        EXPECT_EQ(pagesReported, 0);
        EXPECT_LT(clock.elapsed(), 20000);

        // Stopping is asked within the page, not only after it.
        int asked = 0;
        clock.restart();
        EXPECT_EQ(document->text(std::chrono::minutes(5), {}, [&] { return ++asked > 1000; }), std::nullopt);
        EXPECT_EQ(asked, 1001);
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// Poppler believed a stated count larger than the file's objects and read no page at all.
TEST(PdfDocument, ReadsThePagesThereAreWhenTheTreeStatesACountBeyondReason) {
    for (const qint64 stated : {qint64(2000000000), qint64(0), qint64(-1)}) {
        SCOPED_TRACE(stated);
        const std::optional<PdfDocument> document = PdfDocument::open(
            PdfBuilder().addTextPage({QStringLiteral("Erste Seite")}).addTextPage({QStringLiteral("Zweite Seite")})
                .statePageCount(stated).build());
        ASSERT_TRUE(document);
        EXPECT_EQ(document->pageCount(), 2);
        EXPECT_EQ(document->text(), QStringLiteral("Erste Seite\nZweite Seite"));
    }
}
