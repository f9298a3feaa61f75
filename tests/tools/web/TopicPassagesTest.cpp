/*
 * Checks how the paragraphs of a text that fit a topic best are chosen and shortened. passages
 * forms stems from the topic's words, scores each paragraph by them and by numbers, and returns at
 * most two, the best first. A long paragraph is cut to a window around the occurrence that counts
 * as its centre.
 */
#include "tools/web/TopicPassages.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString filler(qsizetype length) {
    return QString(length, u'x');
}

QString lines(const QStringList& paragraphs) {
    return paragraphs.join(u'\n');
}
}

TEST(TopicPassages, PopulationTopicsAlsoFindBevoelkerung) {
    // The trailing numbers are scores: 2 for the topic's own stem, 1 for the added "Bevölkerung",
    // and 2 more for a number. So fest with 4 comes before grew with 3, although it stands later
    // in the text.
    const QString many = u"Die Stadt hat viele Einwohner und ist schön gelegen am Fluss."_s;  // 2
    const QString grew = u"Die Bevölkerung wuchs im Jahr 1990 stark an, sagen die Zahlen."_s; // 1 + 2
    const QString fest = u"Die Einwohner feiern jedes Jahr am 3. Oktober ein Stadtfest."_s;    // 2 + 2
    const QString old = u"Die Bevölkerung ist alt und wächst kaum noch, heißt es hier."_s;     // 1
    EXPECT_EQ(TopicPassages::passages(lines({many, grew, fest}), u"Einwohnerzahl"_s), (QStringList{fest, grew}));
    EXPECT_EQ(TopicPassages::passages(lines({old, many}), u"Einwohnerzahl"_s), (QStringList{many, old}));
}

TEST(TopicPassages, StemsAreTheFirstSixLettersOfWordsOfFourOrMore) {
    const QString plain = u"Die Bevolkerung, ohne Umlaut geschrieben, ist gewachsen."_s;
    const QString area = u"Die Fläche beträgt rund zwölf Quadratkilometer laut Amt."_s;
    const QString customs = u"Der Zollbetrag wird bei der Einfuhr sofort fällig, sagt er."_s;
    const QString text = lines({plain, area, customs});
    // Umlauts are not folded, so "bevölk" misses "Bevolkerung". "Zoll" is just long enough and
    // matches the start of "Zollbetrag"; "und" and "Ort" are too short, and digits form no stem.
    const std::pair<QString, QStringList> cases[] = {
        {u"Bevolkerung"_s, {plain}}, // its own stem matches only the plain spelling
        {u"Bevölkerung"_s, {}},
        {u"Fläche"_s, {area}},
        {u"Zoll"_s, {customs}},
        {u"Fläche und Zoll"_s, {area, customs}},
        {u"Ort"_s, {}},
        {u"2024"_s, {}},
        {QString(), {}},
    };
    for (const auto& [topic, expected] : cases) {
        SCOPED_TRACE(topic.toStdString());
        EXPECT_EQ(TopicPassages::passages(text, topic), expected);
    }
}

TEST(TopicPassages, OnlyParagraphsLongerThan40AndNoHeadings) {
    // "Fläche " has 7 characters, so these are 40 and 41 long. The heading has 51 and is dropped
    // for its equals signs.
    const QString forty = u"Fläche "_s + filler(33);
    const QString fortyOne = u"Fläche "_s + filler(34);
    const QString heading = u"== Fläche und Bevölkerung der Stadt im Überblick =="_s;
    EXPECT_EQ(TopicPassages::passages(lines({forty, heading, fortyOne}), u"Fläche"_s), QStringList{fortyOne});
}

TEST(TopicPassages, BestTwoParagraphsAndTextOrderAmongEquals) {
    const QString first = u"Erste Fläche "_s + filler(40);
    const QString second = u"Zweite Fläche "_s + filler(40);
    const QString third = u"Dritte Fläche "_s + filler(40);
    EXPECT_EQ(TopicPassages::passages(lines({first, second, third}), u"Fläche"_s), (QStringList{first, second}));
}

TEST(TopicPassages, CutsAWindowAroundTheCentre) {
    // 300 characters with the centre at 100: the window covers all of it, so no ellipsis is added.
    const QString shortParagraph = filler(100) + u"fläche"_s + filler(194);
    EXPECT_EQ(TopicPassages::passages(shortParagraph, u"Fläche"_s), QStringList{shortParagraph});

    const QString late = filler(161) + u"fläche"_s + filler(600);
    // The window runs from 160 characters before the centre to 240 after it: 161 - 160 = 1.
    EXPECT_EQ(TopicPassages::passages(late, u"Fläche"_s), QStringList{u"…"_s + late.mid(1, 400) + u"…"_s});
}

TEST(TopicPassages, PrefersTheOccurrenceNearANumber) {
    // The second occurrence starts at 10 + 9 + 881 = 900 and has the number beside it, so the
    // window starts at 900 - 160 = 740.
    const QString paragraph = filler(10) + u"einwohner"_s + filler(881) + u"einwohner: 34000"_s + filler(284);
    EXPECT_EQ(TopicPassages::passages(paragraph, u"Einwohnerzahl"_s),
              QStringList{u"…"_s + paragraph.mid(740, 400) + u"…"_s});
}

TEST(TopicPassages, ALaterStemCanGiveTheCentre) {
    const QString paragraph = filler(50) + u"fläche"_s + filler(400) + u" 12 "_s + filler(40);
    // "haupts" does not occur, so "fläche" at 50 is the centre. The window is clipped at the start
    // of the text and not extended at the other end: 50 + 240 = 290.
    EXPECT_EQ(TopicPassages::passages(paragraph, u"Hauptstadt Fläche"_s), QStringList{paragraph.left(290) + u"…"_s});
}
