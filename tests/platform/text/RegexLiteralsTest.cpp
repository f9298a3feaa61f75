#include "platform/text/Regex.h"
#include "platform/text/RegexLiterals.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/regex.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case {
    const char16_t* pattern;
    unsigned options;
    const char16_t* text;
};

// What ICU itself finds, with no reading of words in between.
bool icuFinds(const Case& c) {
    uint32_t flags = 0;
    if (c.options & Regex::CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (c.options & Regex::IgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (c.options & Regex::AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (c.options & Regex::UseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(c.pattern), flags, where, status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    if (U_FAILURE(status)) return false;
    const icu::UnicodeString text(c.text);
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    return matcher->find(status);
}

bool literalsAllow(const Case& c) {
    return RegexLiterals(QString::fromUtf16(c.pattern), c.options).mayMatch(QString::fromUtf16(c.text));
}

std::string shown(const Case& c) {
    return QString::fromUtf16(c.pattern).toStdString() + " on \"" + QString::fromUtf16(c.text).toStdString() + "\"";
}

// The clauses with "\\b" before each word that must begin one.
std::vector<QStringList> shownClauses(const RegexLiterals& literals) {
    std::vector<QStringList> shown;
    for (const RegexLiterals::Clause& clause : literals.clauses()) {
        QStringList words;
        for (const RegexLiterals::Word& word : clause)
            words.append(word.startsWord ? u"\\b"_s + word.text : word.text);
        shown.push_back(words);
    }
    return shown;
}

}

TEST(RegexLiterals, NeverTurnsAwayATextThePatternMatches) {
    const Case cases[] = {
        // Case-insensitive matching folds fully: ß and SS, the Kelvin sign and k, ſ and s.
        {u"(?i)straße", 0, u"HAUPTSTRASSE 5"},
        {u"stra\\x{df}e", Regex::CaseInsensitive, u"STRASSE"},
        {u"(?i)\\bkelvin\\b", 0, u"\u212Aelvin"},
        {u"(?i)sonne", 0, u"\u017Fonne"},
        {u"(?i:MORGEN)|heute", 0, u"bis morgen"},
        {u"(?i)(?-i:I)\\s+am\\b", 0, u"I AM here"},
        // Repeats: what may be missing is not required.
        {u"colou?r", 0, u"the color"},
        {u"ab+c", 0, u"abbbc"},
        {u"a{0,3}b", 0, u"b"},
        {u"a{2}b", 0, u"aab"},
        {u"x\\t*y", 0, u"xy"},
        {u"\\Qa.b\\E+c", 0, u"a.bbbc"},
        {u"\U0001F600+!", 0, u"\U0001F600\U0001F600!"},
        // Alternatives, groups and look-arounds.
        {u"(?:a|)b", 0, u"b"},
        {u"(?<=über )haupt", 0, u"über haupt"},
        {u"foo(?!bar)", 0, u"foo baz"},
        {u"(?<!guten )\\bmorgen\\b|\\btomorrow\\b", 0, u"see you tomorrow"},
        {u"\\bwas\\b[^?]*\\b(an|vor)\\b", 0, u"was habe ich vor"},
        {u"(?<year>\\d{4})-(?<month>\\d\\d)", 0, u"2026-12"},
        {u"(a)\\1", 0, u"aa"},
        // Sets, classes and escapes.
        {u"[[a-z]--[aeiou]]x", 0, u"bx"},
        {u"[\\]\\[]+x", 0, u"]x"},
        {u"\\x{e4}rger|\\u00fcbel", Regex::CaseInsensitive, u"ÄRGER"},
        {u"\\N{LATIN SMALL LETTER A WITH DIAERESIS}x", 0, u"äx"},
        {u"a\\x{20}b", 0, u"a b"},
        {u"end\\.$", 0, u"the end."},
        {u"\\s+\\p{Lu}", 0, u"\tA"},
        {u"a.b(", Regex::IgnoreMetacharacters, u"xa.b(y"},
        // Digits of any script read as \\d, white space of any kind as \\s.
        {u"\\bum\\s+\\d{1,2}[:.]\\d\\d\\b", 0, u"um\u00A0\u0661\u0664.30"},
        {u"\\d+\\s?(?:€|eur)", 0, u"\U0001D7CF\U0001D7CE\u2009€"},
        {u"(?i)kl\\.?\\h*1[0-9]", 0, u"KL.\t15"},
        {u"[€$£]\\d", 0, u"£5"},
        // A word after "\\b" begins one; "\\b" looks past combining marks and format characters,
        // the iota subscript among them, which folds to a letter.
        {u"\\bbe\\b", 0, u"habe be"},
        {u"(?i)\\bbe\\s", 0, u" \u0345BE "},
        {u"\\bbe", 0, u"-\u0301be"},
        {u"\\bbe", 0, u"\u00ADbe"},
        {u"\\b\\d+", 0, u"x-12"},
        {u"\\b\\.com", 0, u"web.com"},
        {u"\\bx?yz", 0, u"xyz"},
        {u"\\b(?:ab)?cd", 0, u"abcd"},
        {u"(?<=\\bfoo )bar", 0, u"foo bar"},
        {u"\\b(?=ab)abc", 0, u"abc"},
        // Unicode word boundaries also fall between two letters.
        {u"(?w)\\bbe", 0, u"東京be"},
        {u"\\bbe", Regex::UseUnicodeWordBoundaries, u"東京be"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(icuFinds(c)) << shown(c);
        EXPECT_TRUE(literalsAllow(c)) << shown(c);
    }
}

TEST(RegexLiterals, TurnsAwayTextsWithoutThePatternsWords) {
    const Case cases[] = {
        {u"(?im)^[ \\t]*+(?:-{2,}[ \\t]*+(?:forwarded message|weitergeleitete nachricht)[ \\t]*+-{2,}|begin forwarded "
         u"message:)",
         0, u"Was habe ich morgen vor?"},
        {u"(?<![\\p{L}\\d-])(sonntag|sunday|montag|monday)(?:s|ar)?(?![\\p{L}])", Regex::CaseInsensitive,
         u"Was habe ich morgen vor?"},
        {u"\\bneue[nr]? (termin|eintrag)\\b", 0, u"Ein Termin am Montag"},
        {u"(?i)\\d+(?:[.,]\\d{1,2})?\\s?(?:€|eur|euro|kronor)(?![\\p{L}\\d])", 0, u"in zehn Minuten"},
        {u"a.b", Regex::IgnoreMetacharacters, u"axb"},
        {u"\\b\\d{1,2}:\\d\\d\\b", 0, u"Was habe ich morgen vor?"},
        {u"[€$£]\\s?\\d+|\\d+\\s?(?:€|eur)", 0, u"so viel wie möglich"},
        // Words only inside other words.
        {u"(?i)\\b(?:be|säg\\s++åt)\\s++\\p{Lu}", 0, u"Was habe ich morgen vor?"},
        {u"\\bneue[nr]? termin", Regex::CaseInsensitive, u"Erneuter Termin"},
        {u"\\b\\d\\d:\\d\\d", 0, u"a12:30"},
        {u"(?i)\\b(?:(?:tell|ask)\\s|straße)", 0, u"Gasktell ÜBERSTRASSE"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(icuFinds(c)) << shown(c);
        EXPECT_FALSE(literalsAllow(c)) << shown(c);
    }
}

TEST(RegexLiterals, RequiresNothingOfPatternsItCannotReadOrThatMatchWithoutWords) {
    const Case cases[] = {
        {u"(?:a|)", 0, u""},
        {u"\\p{L}+\\d*", 0, u""},
        {u"a?b*", 0, u""},
        {u"(?x) mor gen # a comment", 0, u""},
        {u"morgen", Regex::AllowCommentsAndWhitespace, u""},
        {u"[]a]morgen", 0, u""},
        {u"\\ymorgen", 0, u""},
        {u"", Regex::IgnoreMetacharacters, u""},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(RegexLiterals(QString::fromUtf16(c.pattern), c.options).clauses().empty()) << shown(c);
}

TEST(RegexLiterals, KeepsTheStrongestClausesWithTheirWordsFolded) {
    EXPECT_EQ(shownClauses(RegexLiterals(u"(?i)\\b(?:Montag|DIENSTAG|Straße)\\b.*\\bum (\\d+) Uhr"_s, 0)),
              (std::vector<QStringList>{{u"\\bmontag"_s, u"\\bdienstag"_s, u"\\bstrasse"_s}, {u" uhr"_s}, {u"\\bum "_s}}));
    // Digits and white space as the text is compared, a small set as one of its characters.
    EXPECT_EQ(shownClauses(RegexLiterals(u"\\d{1,2}[:.]\\d\\d"_s, 0)).front(), QStringList({u"00"_s}));
    EXPECT_EQ(shownClauses(RegexLiterals(u"Nr\\.\\s\\d+[,.]"_s, 0)),
              (std::vector<QStringList>{{u"nr. 0"_s}, {u"0"_s}, {u","_s, u"."_s}}));
    // Only what stands right after "\\b", and begins with a word's character, begins a word.
    EXPECT_EQ(shownClauses(RegexLiterals(u"\\b\\.com|\\bx?yz|\\b(?<=a)cd|(?:\\bef)+"_s, 0)),
              (std::vector<QStringList>{{u".com"_s, u"yz"_s, u"cd"_s, u"\\bef"_s}}));
    EXPECT_EQ(shownClauses(RegexLiterals(u"\\bber\\x{e4}t"_s, Regex::UseUnicodeWordBoundaries)),
              (std::vector<QStringList>{{u"berät"_s}}));
}

TEST(Regex, ATextWithoutThePatternsWordsMatchesNothingInEverySearch) {
    const Regex pattern(u"\\b(termin|eintrag)\\b"_s, Regex::CaseInsensitive);
    const QString text = u"Was habe ich morgen vor?"_s;
    EXPECT_FALSE(pattern.matches(text));
    EXPECT_FALSE(pattern.matchesWhole(text));
    EXPECT_FALSE(pattern.firstMatch(text, 4));
    EXPECT_TRUE(pattern.allMatches(text).empty());
    EXPECT_EQ(pattern.replaceAll(text, u"X"_s), text);
    EXPECT_EQ(pattern.replaceFirst(text, u"X"_s), text);
    EXPECT_EQ(pattern.split(text), QStringList{text});
    // The same pattern still finds its words, whatever their case, also after a miss.
    EXPECT_EQ(pattern.replaceAll(u"Neuer TERMIN"_s, u"X"_s), u"Neuer X"_s);
    EXPECT_TRUE(pattern.matchesWhole(u"Eintrag"_s));
}

// Every character a word may follow, case-folded as the text is compared: where the word is
// turned away as not beginning one, ICU finds no match either.
TEST(RegexLiterals, TurnsAWordAwayOnlyAfterACharacterIcuCountsAsAWords) {
    const QString pattern = u"(?i)\\bbe"_s;
    const RegexLiterals literals(pattern, 0);
    ASSERT_TRUE(literals.clauses().front().front().startsWord);
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const std::unique_ptr<icu::RegexPattern> icuPattern(
        icu::RegexPattern::compile(icu::UnicodeString(pattern.utf16(), int32_t(pattern.size())), 0, where, status));
    const std::unique_ptr<icu::RegexMatcher> matcher(icuPattern->matcher(status));
    ASSERT_TRUE(U_SUCCESS(status));
    int turnedAway = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&c, 1) + u"be"_s;
        if (literals.mayMatch(text))
            continue;
        ++turnedAway;
        const icu::UnicodeString icuText(text.utf16(), int32_t(text.size()));
        matcher->reset(icuText);
        EXPECT_FALSE(matcher->find(status)) << "U+" << std::hex << uint32_t(c);
    }
    // The letters of every script's basic plane.
    EXPECT_GT(turnedAway, 40000);
}
