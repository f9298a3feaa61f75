/*
 * Checks text comparison that ignores case and accents, case mapping, and trimming at the ends of
 * a string. The cases lean on characters where one unit is not one letter: letters that expand,
 * combining marks, and surrogate pairs.
 */
#include "platform/text/TextFold.h"

#include <gtest/gtest.h>

TEST(TextFold, FoldIgnoresCaseAndDiacritics) {
    EXPECT_EQ(TextFold::fold(QStringLiteral("Müller")), QStringLiteral("muller"));
    EXPECT_EQ(TextFold::fold(QStringLiteral("MULLER")), QStringLiteral("muller"));
    // Folding can change the length, here from 6 to 7, so an offset in folded text need not fit
    // the original.
    EXPECT_EQ(TextFold::fold(QStringLiteral("Straße")), QStringLiteral("strasse"));
    EXPECT_EQ(TextFold::fold(QStringLiteral("İstanbul")), QStringLiteral("istanbul"));
    EXPECT_EQ(TextFold::fold(QStringLiteral("한국")), QStringLiteral("한국")); // syllables stay composed

    EXPECT_TRUE(TextFold::equalFolded(QStringLiteral("Müller"), QStringLiteral("MULLER")));
    // A "u" followed by a combining diaeresis must equal the single character "ü".
    EXPECT_TRUE(TextFold::equalFolded(QStringLiteral("Mu\u0308ller"), QStringLiteral("Müller")));
    EXPECT_TRUE(TextFold::equalFolded(QStringLiteral("STRASSE"), QStringLiteral("straße")));
    // Only the marks are dropped: "muller" and "moller" still differ in their base letter.
    EXPECT_FALSE(TextFold::equalFolded(QStringLiteral("Müller"), QStringLiteral("Möller")));

    EXPECT_TRUE(TextFold::containsFolded(QStringLiteral("Termin mit Frau Müller"), QStringLiteral("MULLER")));
    EXPECT_TRUE(TextFold::containsFolded(QStringLiteral("Kungsgatan, Göteborg"), QStringLiteral("goteborg")));
    EXPECT_FALSE(TextFold::containsFolded(QStringLiteral("Göteborg"), QStringLiteral("Malmö")));
}

TEST(TextFold, CaseMappingIsFullUnicode) {
    EXPECT_EQ(TextFold::upper(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    // Lower case depends on position: the first sigma becomes σ, the one that ends the word ς.
    EXPECT_EQ(TextFold::lower(QStringLiteral("ÄRGER ΣΟΦΟΣ")), QStringLiteral("ärger σοφος"));
    EXPECT_EQ(TextFold::lower(QStringLiteral("I")), QStringLiteral("i"));
    EXPECT_EQ(TextFold::lower(QStringLiteral("I"), QLocale(QStringLiteral("tr_TR"))), QStringLiteral("ı"));
    EXPECT_EQ(TextFold::lower(QStringLiteral("ÅÄÖ"), QLocale(QStringLiteral("sv_SE"))), QStringLiteral("åäö"));
}

TEST(TextFold, TrimsOnlyTheGivenCharactersAtTheEnds) {
    struct Case {
        QString text;
        QString characters;
        QString expected;
    };
    // The second string is a set of characters, not a prefix or suffix. Trimming stops at the
    // first character outside it, so "..a.b.." keeps its inner full stop, and an empty set removes
    // nothing.
    const Case cases[] = {
        {QStringLiteral("„Hallo“"), QStringLiteral("„“\"'"), QStringLiteral("Hallo")},
        {QStringLiteral("..a.b.."), QStringLiteral("."), QStringLiteral("a.b")},
        {QStringLiteral("...."), QStringLiteral("."), QString()},
        {QStringLiteral("🙂ok🙂"), QStringLiteral("🙂"), QStringLiteral("ok")},
        // Only whole code points are trimmed: another emoji sharing the high surrogate stays.
        {QStringLiteral("🙃ok🙃"), QStringLiteral("🙂"), QStringLiteral("🙃ok🙃")},
        {QStringLiteral("abc"), QString(), QStringLiteral("abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFold::trimmed(c.text, c.characters), c.expected) << c.text.toStdString();
}

TEST(TextFold, TrimsUnicodeWhitespaceAndLineBreaks) {
    // The ends mix no-break space, tab, line breaks, line separator and ideographic space; the
    // space inside "Hej då" stays.
    EXPECT_EQ(TextFold::trimmedWhitespace(QStringLiteral("\u00A0\t\n Hej då \r\n\u2028\u3000")),
              QStringLiteral("Hej då"));
    EXPECT_EQ(TextFold::trimmedWhitespace(QStringLiteral(" \n ")), QString());
    // A zero-width space is no white space.
    EXPECT_EQ(TextFold::trimmedWhitespace(QStringLiteral("\u200Bx ")), QStringLiteral("\u200Bx"));
}
