#include "engine/LongDocs.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString minutes() {
    QFile file(TestEnvironment::fixturePath(u"engine/protokoll-mitgliederversammlung.txt"_s));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QString withoutBlankLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString line(qsizetype length, char16_t letter = u'a') {
    return QString(length, QChar(letter));
}

QString header(qsizetype total) {
    return u"(Auszug: die zur Frage passenden Stellen aus einem Dokument mit "_s + QString::number(total) + u" Zeichen)\n"_s;
}

QString cutNote(qsizetype total) {
    return u"\n(… Dokument geht weiter, "_s + QString::number(total) + u" Zeichen insgesamt)"_s;
}
}

TEST(LongDocsChunks, JoinWholeLinesUpToTheSize) {
    struct Case {
        const char* name;
        QString text;
        qsizetype size;
        QStringList expected;
    };
    const QString family = u"👨‍👩‍👧"_s;
    const Case cases[] = {
        {"three lines of 300", line(300) + u'\n' + line(300, u'b') + u'\n' + line(300, u'c'), 700,
         {line(300) + u'\n' + line(300, u'b'), line(300, u'c')}},
        {"one long line", line(1500), 700, {line(700), line(700), line(100)}},
        {"the joining line feed is not counted", line(350) + u'\n' + line(350, u'b'), 700,
         {line(350) + u'\n' + line(350, u'b')}},
        {"empty text", QString(), 700, {}},
        {"leading empty lines", u"\n\nabc\n\ndef"_s, 700, {u"abc\n\ndef"_s}},
        {"empty line inside a chunk", u"aaaaa\n\nbbb"_s, 5, {u"aaaaa\n"_s, u"bbb"_s}},
        {"empty line at a chunk start", u"aaa\nbb\n\nc"_s, 5, {u"aaa\nbb"_s, u"c"_s}},
        {"characters, not code units", QString(6, QChar(u'e')).replace(u"e"_s, u"e\u0301"_s), 3,
         {u"e\u0301e\u0301e\u0301"_s, u"e\u0301e\u0301e\u0301"_s}},
        {"a long line is cut between clusters", family + family + family, 2, {family + family, family}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LongDocs::chunks(c.text, c.size), c.expected);
    }
}

TEST(LongDocsChunks, KeepEveryLineOfARealDocument) {
    const QString text = minutes();
    const QStringList pieces = LongDocs::chunks(text, 700);
    ASSERT_GT(pieces.size(), 4);
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.size(), 701);
        EXPECT_FALSE(piece.startsWith(u'\n'));
    }
    EXPECT_EQ(withoutBlankLines(pieces.join(u'\n')), withoutBlankLines(text));
}

TEST(LongDocsExcerpt, ShortTextComesBackUnchanged) {
    const QString text = line(3000);
    EXPECT_EQ(LongDocs::excerpt(text, u"Wo steht das?"_s, 3500), text);
}

TEST(LongDocsExcerpt, WithoutMatchingStemsTheTextIsCutWithANote) {
    const QString text = minutes();
    const qsizetype total = text.size(); // the minutes hold no combining characters
    const QString cut = text.left(1000) + cutNote(total);
    EXPECT_EQ(LongDocs::excerpt(text, u"Xylophon Quarz?"_s, 1000), cut);
    // stop words and short words only
    EXPECT_EQ(LongDocs::excerpt(text, u"Was steht in dem Dokument, sag es mir"_s, 1000), cut);
}

TEST(LongDocsExcerpt, PicksTheChunksOfTheQuestionAfterTheBeginning) {
    const QString text = minutes();
    const QStringList pieces = LongDocs::chunks(text, 700);
    ASSERT_TRUE(pieces[6].contains(u"Das Sommerfest findet am Samstag, 12. Juli 2025"_s));
    // "ist" and "sommer": chunk 6 scores highest and fits; chunks 2 and 1 no longer fit
    EXPECT_EQ(LongDocs::excerpt(text, u"Wann ist das Sommerfest?"_s, 1500),
              header(text.size()) + pieces[0] + u"\n…\n"_s + pieces[6]);
}

TEST(LongDocsExcerpt, PassesOverAChunkThatDoesNotFitAndTakesASmallerOne) {
    const QString start = line(300, u'x');
    const QString best = u"kiwi kiwi kiwi "_s + line(685, u'y');
    const QString small = u"kiwi "_s + line(295, u'z');
    const QString rest = line(700, u'w');
    const QString text = QStringList{start, best, small, rest}.join(u'\n');
    EXPECT_EQ(LongDocs::excerpt(text, u"Kiwi?"_s, 800), header(2003) + start + u"\n…\n"_s + small);
}

TEST(LongDocsExcerpt, EqualScoresKeepDocumentOrder) {
    const QString start = line(400, u'x');
    const QString first = u"kiwi "_s + line(395, u'y');
    const QString second = u"kiwi "_s + line(395, u'z');
    const QString text = QStringList{start, first, second}.join(u'\n');
    EXPECT_EQ(LongDocs::excerpt(text, u"kiwi"_s, 850), header(1202) + start + u"\n…\n"_s + first);
}
