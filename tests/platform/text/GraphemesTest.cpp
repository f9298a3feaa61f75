/*
 * Checks counting, comparing and cutting text by user-perceived characters instead of UTF-16
 * units. The shared sample has 14 units but only 4 such characters, so a slip into units gives a
 * plainly wrong count or a torn emoji.
 */
#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

namespace {
// a, a ZWJ family (man, woman, girl), the Swedish flag, b: four user-perceived characters.
const QString family = QStringLiteral("👨\u200D👩\u200D👧");
const QString flag = QStringLiteral("🇸🇪");
const QString mixed = QStringLiteral("a") + family + flag + QStringLiteral("b");
}

TEST(Graphemes, CountsUserPerceivedCharacters) {
    struct Case {
        QString text;
        qsizetype clusters;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("Hallo"), 5},
        {mixed, 4},
        {QStringLiteral("Mu\u0308ller"), 6},   // u + combining diaeresis is one character
        {QStringLiteral("a\r\nb"), 3},          // CR LF counts once
        {QStringLiteral("👍🏽!"), 2},            // skin-tone modifier belongs to its emoji
    };
    for (const Case& c : cases) EXPECT_EQ(Graphemes::count(c.text), c.clusters) << c.text.toStdString();
}

TEST(Graphemes, TellsWhetherATextIsLongerThanSoManyCharacters) {
    // Longer is strict: with 4 characters the sample is longer than 3 but not longer than 4. CR LF
    // counts as one here too, so "a\r\n" is longer than 1 and not longer than 2, despite its three
    // units.
    const struct {
        QString text;
        qsizetype n;
        bool longer;
    } cases[] = {
        {mixed, 3, true},  {mixed, 4, false}, {mixed, 0, true},
        {QStringLiteral("Mu\u0308ller"), 5, true}, {QStringLiteral("Mu\u0308ller"), 6, false},
        {QString(), 0, false}, {QStringLiteral("a\r\n"), 1, true}, {QStringLiteral("a\r\n"), 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Graphemes::longerThan(c.text, c.n), c.longer) << c.text.toStdString() << " " << c.n;
}

TEST(Graphemes, CutsNeverSplitACluster) {
    // Two characters are nine units here, one for the letter and eight for the family.
    EXPECT_EQ(Graphemes::prefix(mixed, 2), QStringLiteral("a") + family);
    EXPECT_EQ(Graphemes::prefix(mixed, 3), QStringLiteral("a") + family + flag);
    // suffix counts from the end, and dropFirst returns what prefix with the same number leaves
    // over.
    EXPECT_EQ(Graphemes::suffix(mixed, 2), flag + QStringLiteral("b"));
    EXPECT_EQ(Graphemes::dropFirst(mixed, 1), family + flag + QStringLiteral("b"));
    EXPECT_EQ(Graphemes::prefix(QStringLiteral("Mu\u0308ller"), 2), QStringLiteral("Mu\u0308"));
}

TEST(Graphemes, CutsBeyondTheEnds) {
    // Counts out of range are clamped instead of failing: zero or less takes nothing, and more
    // than the text holds takes all of it. For dropFirst that means ten leaves nothing and zero
    // leaves everything.
    EXPECT_EQ(Graphemes::prefix(mixed, 0), QString());
    EXPECT_EQ(Graphemes::prefix(mixed, -3), QString());
    EXPECT_EQ(Graphemes::prefix(mixed, 10), mixed);
    EXPECT_EQ(Graphemes::suffix(mixed, 0), QString());
    EXPECT_EQ(Graphemes::suffix(mixed, 10), mixed);
    EXPECT_EQ(Graphemes::dropFirst(mixed, 10), QString());
    EXPECT_EQ(Graphemes::dropFirst(mixed, 0), mixed);
    EXPECT_EQ(Graphemes::prefix(QString(), 3), QString());
}
