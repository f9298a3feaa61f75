/*
 * Checks pattern search, replacement, splitting and escaping on QString text, mostly with German
 * words that go beyond ASCII. A search yields an optional match that carries its offset, length
 * and groups by number or name. Patterns that fail to compile and searches that run out of steps
 * both show up as no match, so several tests assert validity first. The threaded tests count hits
 * in an atomic and read it after joining.
 */
#include "platform/text/Regex.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(Regex, NamedGroupMatchesUmlautsAndReportsUtf16Offsets) {
    const Regex regex(QStringLiteral("(?<city>[\\p{L}]+straße) (?<number>\\d+)"));
    ASSERT_TRUE(regex.isValid()) << regex.errorMessage().toStdString();

    // The hand takes two UTF-16 units, so the match starts at 12, where counting code points would
    // give 11.
    const QString text = QStringLiteral("👋 Wohnt in Königstraße 12, Köln");
    const auto match = regex.firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->text(), QStringLiteral("Königstraße 12"));
    EXPECT_EQ(match->group(QStringLiteral("city")), QStringLiteral("Königstraße"));
    EXPECT_EQ(match->group(QStringLiteral("number")), QStringLiteral("12"));
    EXPECT_EQ(match->group(2), QStringLiteral("12"));
    EXPECT_EQ(match->groupNames, QStringList({QString(), QStringLiteral("city"), QStringLiteral("number")}));
    // The waving hand is a surrogate pair: offsets count UTF-16 units like QString does.
    EXPECT_EQ(match->start, text.indexOf(QStringLiteral("Königstraße")));
    EXPECT_EQ(match->length, QStringLiteral("Königstraße 12").size());
    // Asking for a name the pattern lacks gives a null string and does not fail.
    EXPECT_TRUE(match->group(QStringLiteral("missing")).isNull());
}

TEST(Regex, GroupNamesIgnoreLookalikesAndLookbehind) {
    // A quoted "(?<fake>" and a look-behind are no groups; the numbering must stay right.
    const Regex regex(QStringLiteral("\\Q(?<fake>\\E(?<=>)(a)(?<second>b)(?:c)(?<third>d)?"));
    ASSERT_TRUE(regex.isValid()) << regex.errorMessage().toStdString();
    // The quoted part matches these characters as they stand, and its closing ">" is what
    // satisfies the look-behind before "a".
    const auto hit = regex.firstMatch(QStringLiteral("(?<fake>abc"));
    ASSERT_TRUE(hit);
    // The index in this list is the group number: 0 is the whole match, 1 the unnamed (a), 2 and 3
    // the named groups. The (?:c) takes no number.
    EXPECT_EQ(hit->groupNames,
              QStringList({QString(), QString(), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(hit->group(QStringLiteral("second")), QStringLiteral("b"));
    EXPECT_TRUE(hit->group(QStringLiteral("fake")).isNull());
    // An unmatched group is null, an empty match is empty but not null.
    EXPECT_TRUE(hit->group(QStringLiteral("third")).isNull());
    // Here y* takes part in the match with no characters, unlike the optional third group above,
    // which never took part.
    const auto empty = Regex(QStringLiteral("x(y*)")).firstMatch(QStringLiteral("x"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->group(1).isNull());
    EXPECT_TRUE(empty->group(1).isEmpty());
}

TEST(Regex, CaseInsensitiveWithAnchorsAtEveryLine) {
    const QString text = QStringLiteral("Erste Zeile\nÜBERSETZE das\nübersetze jenes");
    // Both options are needed: one lets ^ and $ hold at each line break, the other lets the
    // lower-case pattern find the capitals of the second line.
    const Regex lines(QStringLiteral("^übersetze (\\w+)$"), Regex::CaseInsensitive | Regex::AnchorsMatchLines);
    const auto matches = lines.allMatches(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].group(1), QStringLiteral("das"));
    EXPECT_EQ(matches[1].group(1), QStringLiteral("jenes"));

    // Without line anchors ^ holds only at the start of the text, where "Erste" stands.
    EXPECT_FALSE(Regex(QStringLiteral("^übersetze"), Regex::CaseInsensitive).matches(text));
    // With case respected, the second line is passed over and the hit is on the third.
    const auto caseSensitive = Regex(QStringLiteral("^übersetze"), Regex::AnchorsMatchLines).firstMatch(text);
    ASSERT_TRUE(caseSensitive);
    EXPECT_EQ(caseSensitive->start, text.indexOf(QStringLiteral("übersetze")));
}

TEST(Regex, OptionsChangeWhatMatches) {
    struct Case {
        const char* pattern;
        unsigned options;
        const char* text;
        bool matches;
    };
    // Most patterns appear twice on the same text, with and without one option, so the option
    // alone explains the change. In the last pair, the default \b falls at the apostrophe of
    // "don't", while Unicode word boundaries keep it as one word.
    const Case cases[] = {
        {"a.b", Regex::None, "a\nb", false},
        {"a.b", Regex::DotMatchesLineSeparators, "a\nb", true},
        {"a b # a comment", Regex::None, "ab", false},
        {"a b # a comment", Regex::AllowCommentsAndWhitespace, "ab", true},
        {"a+b", Regex::None, "a+b", false},
        {"a+b", Regex::IgnoreMetacharacters, "a+b", true},
        {"STRASSE", Regex::CaseInsensitive, "Straße", true},
        {"\\bdon\\b", Regex::None, "don't", true},
        {"\\bdon\\b", Regex::UseUnicodeWordBoundaries, "don't", false},
    };
    for (const Case& c : cases) {
        const Regex regex(QString::fromUtf8(c.pattern), c.options);
        // An invalid pattern matches nothing, so without this check the rows that expect false
        // could pass for the wrong reason.
        ASSERT_TRUE(regex.isValid()) << c.pattern;
        EXPECT_EQ(regex.matches(QString::fromUtf8(c.text)), c.matches) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, MatchesWholeAndSearchFromOffset) {
    const Regex digits(QStringLiteral("\\d+"));
    EXPECT_TRUE(digits.matchesWhole(QStringLiteral("2025")));
    EXPECT_FALSE(digits.matchesWhole(QStringLiteral("2025 ")));
    const QString text = QStringLiteral("3 von 12");
    // Searching from offset 1 skips the "3" at 0 and reaches "12".
    EXPECT_EQ(digits.firstMatch(text, 1)->text(), QStringLiteral("12"));
    // A start outside the text, past its end or negative, gives no match and no failure.
    EXPECT_FALSE(digits.firstMatch(text, text.size() + 1));
    EXPECT_FALSE(digits.firstMatch(text, -1));
}

TEST(Regex, ReplaceWithNumberedAndNamedGroups) {
    const Regex date(QStringLiteral("(\\d{1,2})\\.(?<month>\\d{1,2})\\."));
    const QString text = QStringLiteral("am 3.4. und am 12.11.");
    // In "3.4." group 1 is "3" and month is "4", giving "3/4"; the full stops belong to the match
    // and go with it.
    EXPECT_EQ(date.replaceAll(text, QStringLiteral("$1/${month}")), QStringLiteral("am 3/4 und am 12/11"));
    EXPECT_EQ(date.replaceFirst(text, QStringLiteral("[$1]")), QStringLiteral("am [3] und am 12.11."));
    // The replacement text is \$, and the backslash makes the dollar sign literal, so it starts no
    // group reference.
    EXPECT_EQ(date.replaceAll(text, QStringLiteral("\\$")), QStringLiteral("am $ und am $"));
    // A reference to a group that does not exist leaves the text as it was.
    EXPECT_EQ(date.replaceAll(text, QStringLiteral("$7")), text);
}

// A pattern that does not compile still yields a usable object: it keeps its pattern and an error
// message, finds nothing, and hands text back unchanged from a replacement.
TEST(Regex, InvalidPatternIsReportedAndMatchesNothing) {
    const Regex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.errorMessage().isEmpty());
    EXPECT_EQ(broken.pattern(), QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.matches(QStringLiteral("(unclosed")));
    EXPECT_TRUE(broken.allMatches(QStringLiteral("(unclosed")).empty());
    EXPECT_EQ(broken.replaceAll(QStringLiteral("abc"), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_TRUE(Regex(QStringLiteral("\\p{NoSuchProperty}")).errorMessage().size() > 0);
}

TEST(Regex, SplitKeepsEmptyPiecesAtTheEnds) {
    const Regex separator(QStringLiteral("\\s*[,;]\\s*"));
    // The separator takes the white space around it, so pieces need no trimming. The closing comma
    // leaves an empty last piece.
    EXPECT_EQ(separator.split(QStringLiteral("Milch, Brot ;Käse,")),
              QStringList({QStringLiteral("Milch"), QStringLiteral("Brot"), QStringLiteral("Käse"), QString()}));
    EXPECT_EQ(separator.split(QStringLiteral("nur eins")), QStringList({QStringLiteral("nur eins")}));
    // x* matches the empty string between these letters, and such empty matches cut nothing.
    EXPECT_EQ(Regex(QStringLiteral("x*")).split(QStringLiteral("abc")), QStringList({QStringLiteral("abc")}));
}

TEST(Regex, EscapedLiteralMatchesItselfOnly) {
    const QString literal = QStringLiteral("a+b (c) [d] {e} $f ^g | h. \\ i? * ü # j");
    // The second mode ignores unescaped spaces and takes # as the start of a comment, so escape
    // must cover those characters too, not only the operators.
    for (unsigned options : {unsigned(Regex::None), unsigned(Regex::AllowCommentsAndWhitespace)}) {
        const Regex regex(Regex::escape(literal), options);
        ASSERT_TRUE(regex.isValid()) << regex.errorMessage().toStdString();
        EXPECT_TRUE(regex.matchesWhole(literal));
        // Differs just where an unescaped operator would be lenient: a+b would accept "aab", and
        // h. would accept "hX".
        EXPECT_FALSE(regex.matches(QStringLiteral("aab (c) [d] {e} $f ^g | hX \\ i? * ü # j")));
    }
}

TEST(Regex, CopiesAndMovesStayUsable) {
    Regex original(QStringLiteral("(?<word>\\w+)"));
    const Regex copied = original;
    Regex moved = std::move(original);
    // The copy was taken before the move and must keep both its pattern and its group names.
    EXPECT_EQ(copied.firstMatch(QStringLiteral("hej"))->group(QStringLiteral("word")), QStringLiteral("hej"));
    EXPECT_EQ(moved.firstMatch(QStringLiteral("hej"))->group(QStringLiteral("word")), QStringLiteral("hej"));
    original = copied; // a moved-from regex can be assigned again
    EXPECT_TRUE(original.matches(QStringLiteral("x")));
}

// Compiled patterns are kept for the process: a pattern built again, from several threads at
// once, or after more patterns than are kept (names built from outside text) matches as its own.
TEST(Regex, PatternsBuiltAgainOnManyThreadsAndBeyondWhatIsKeptMatchAsTheirOwn) {
    // Built before the flood of other patterns and used again after it, so it must not depend on
    // its compiled form still being kept.
    const Regex first(QStringLiteral("Termin (?<nummer>\\d+)"));
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread runs; the atomic
        // counter is shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                // Threads 0 and 2 build names 0 to 2999, threads 1 and 3 build 3000 to 5999. Each
                // of the 6000 patterns is thus built by two threads, possibly at the same time.
                const QString name = QStringLiteral("Kontakt %1").arg((t % 2) * 3000 + i);
                const Regex regex(Regex::escape(name) + QStringLiteral(" (?<vorname>\\w+)"), Regex::CaseInsensitive);
                const auto match = regex.firstMatch(name.toUpper() + QStringLiteral(" Anna"));
                if (match && match->group(QStringLiteral("vorname")) == QStringLiteral("Anna")) ++found;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 12000);
    EXPECT_EQ(first.firstMatch(QStringLiteral("Termin 7"))->group(QStringLiteral("nummer")), QStringLiteral("7"));
    // Same pattern text as the first but without the case option, so lower-case "termin" must stay
    // unfound even though case-insensitive patterns were built in between.
    EXPECT_EQ(Regex(QStringLiteral("Termin (?<nummer>\\d+)")).firstMatch(QStringLiteral("termin 8")), std::nullopt);
    // Differs from the earlier pattern only in its group name, so a kept pattern must not lend its
    // names to this one.
    EXPECT_EQ(Regex(QStringLiteral("Termin (?<tag>\\d+)")).firstMatch(QStringLiteral("Termin 9"))->group(QStringLiteral("tag")),
              QStringLiteral("9"));
}

TEST(Regex, OneRegexSearchedFromManyThreads) {
    const Regex regex(QStringLiteral("(\\d+) Äpfel"));
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread searches its own range of numbers, 0 to 199, 1000 to 1199 and so on,
                // so a match state shared between threads would show up as a foreign number in
                // group 1.
                const auto match = regex.firstMatch(QStringLiteral("Ich habe %1 Äpfel").arg(t * 1000 + i));
                if (match && match->group(1) == QString::number(t * 1000 + i)) ++found;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 800);
}

// A pattern that backtracks without end gives up within its step budget and finds nothing,
// whichever way it is asked; linear searches over a megabyte stay whole.
TEST(Regex, RunawayBacktrackingCountsAsNoMatch) {
    const Regex nested(QStringLiteral("(a+)+b"));
    // Forty a's can be divided into runs in 2^39 ways, and with no "b" in the text a backtracking
    // matcher would try them all.
    const QString as = QStringLiteral("a").repeated(40) + u'!';
    EXPECT_FALSE(nested.matches(as));
    EXPECT_FALSE(nested.matchesWhole(as));
    EXPECT_EQ(nested.replaceAll(as, QStringLiteral("-")), as);
    EXPECT_EQ(nested.split(as), QStringList{as});
    // Matches found before the budget ran out stay found.
    EXPECT_EQ(nested.allMatches(QStringLiteral("ab ") + as).size(), 1u);

    // Two neighbouring \s* can share a run of white space in many ways, and the look-behind lets a
    // try start after nearly every one of the 3000 line breaks. With no "x" to find, the work
    // grows with the cube of the run, to billions of steps.
    const Regex adjacent(QStringLiteral("(?:^|(?<=[.!?\\n])\\s*)\\s*x"));
    EXPECT_FALSE(adjacent.firstMatch(u'a' + QString(3000, u'\n') + u'b').has_value());
}

TEST(Regex, LinearSearchesOverAMegabyteAreNotCut) {
    // The sentence has 34 characters with its closing space, so the text comes to 1,020,000. It
    // holds seven words, which gives 210,000 matches below.
    const QString prose = QStringLiteral("Ruf Anna an, sie wohnt in Lübeck. ").repeated(30'000);
    EXPECT_EQ(Regex(QStringLiteral("\\b\\w+\\b")).allMatches(prose).size(), 7u * 30'000u);
    // Every run here is a single space, so the length must not change.
    EXPECT_EQ(Regex(QStringLiteral("\\s+")).replaceAll(prose, QStringLiteral(" ")).size(), prose.size());
    // Only the last sentence satisfies $, so the search has to cross the whole text to succeed.
    EXPECT_TRUE(Regex(QStringLiteral("(?i)\\bxyz(ruf\\w*|anrufen)\\b|\\bin\\s+Lübeck\\.\\s*$")).matches(prose));
    // Each sentence gets as far as "t in Lübeck." and fails at $ until the last, so there are many
    // partial matches along the way.
    EXPECT_TRUE(Regex(QStringLiteral("(?i)(a|e|t|hallo)\\s+\\w+\\s+Lübeck\\.\\s*$")).matches(prose));
}
