/*
 * Compares patterns as written with patterns whose letter sets were rewritten ahead of matching,
 * so that case need not be ignored inside them. ICU used directly is the reference: it compiles
 * the written pattern, and its answers must equal those of the rewritten one, for single code
 * points and for a whole rule run through Regex. A table also fixes the exact rewritten text and
 * the patterns that must be left alone.
 */
#include "platform/text/CaselessSets.h"
#include "platform/text/Regex.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/regex.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Compiles without flags, so case is ignored only where the pattern itself says so. Returns null
// for a pattern ICU rejects.
std::unique_ptr<icu::RegexPattern> compiled(const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> made(icu::RegexPattern::compile(
        icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size())), 0, where, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

// The code points on which the pattern as written and as rewritten disagree, matching one each.
int disagreements(const QString& pattern) {
    const auto written = compiled(pattern);
    const auto closed = compiled(CaselessSets::closedBeforehand(pattern, false));
    // A pattern that does not compile gives -1, which can never pass for zero disagreements.
    if (!written || !closed)
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    // A matcher refers to its pattern, so both patterns are declared first and outlive the
    // matchers.
    const std::unique_ptr<icu::RegexMatcher> before(written->matcher(status));
    const std::unique_ptr<icu::RegexMatcher> after(closed->matcher(status));
    int differing = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // Lone surrogates are not characters of their own.
        if (U_IS_SURROGATE(c))
            continue;
        // reset keeps a reference to the string instead of copying it, so it needs a name and must
        // live until both matches are done.
        const icu::UnicodeString one(c);
        before->reset(one);
        after->reset(one);
        // matches demands that the whole input fits, here one code point; each differing answer
        // adds one.
        differing += before->matches(status) != after->matches(status);
    }
    return differing;
}

}

// Every code point, the iota subscript (U+0345, which folds to a letter) and the Kelvin sign
// among them, is matched as case-insensitive matching matched it.
TEST(CaselessSets, ALetterSetMatchesWhatCaseInsensitiveMatchingMatched) {
    for (const QString& pattern : {
             u"(?i)\\p{L}"_s,
             u"(?i)\\P{L}"_s,
             u"(?i)[\\p{L}\\d-]"_s,
             u"(?i)[^\\p{L}\\d]"_s,
             u"(?i)[\\p{L}:\\-]"_s,
             u"(?i)[a-zäöüß\\p{L}'’]"_s,
             u"(?i)[\\p{Lu}\\p{L}\\p{N}.]"_s,
             u"(?i)[\\p{L}\\s–—]"_s,
             u"(?i:(\\p{L}))"_s,
         }) {
        SCOPED_TRACE(pattern.toStdString());
        // Without this check, a pattern returned unchanged would agree with itself and prove
        // nothing.
        EXPECT_NE(CaselessSets::closedBeforehand(pattern, false), pattern);
        EXPECT_EQ(disagreements(pattern), 0);
    }
}

TEST(CaselessSets, OnlyTheStretchesThatIgnoreCaseAreWrittenOut) {
    struct Case {
        QString pattern;
        bool caseInsensitive;
        QString expected;
    };
    // The flag says whether case is already ignored where the pattern begins: the same text stays
    // as it is with false and is rewritten with true. From there (?i) and (?-i:...) switch it by
    // scope, so in the third case only the second \p{L} changes. The replacement turns case
    // folding off and lists U+0345 by hand. Quantifiers stay outside the new group, and text
    // between \Q and \E is literal and untouched.
    const Case cases[] = {
        {u"^\\p{L}++$"_s, false, u"^\\p{L}++$"_s},
        {u"^\\p{L}++$"_s, true, u"^(?-i:[\\u0345\\p{L}])++$"_s},
        {u"(?i)a(?-i:\\p{L})\\p{L}"_s, false, u"(?i)a(?-i:\\p{L})(?-i:[\\u0345\\p{L}])"_s},
        {u"(?i:\\p{L})\\p{L}"_s, false, u"(?i:(?-i:[\\u0345\\p{L}]))\\p{L}"_s},
        {u"(?i)(?<=\\p{L})x|\\Q\\p{L}\\E"_s, false, u"(?i)(?<=(?-i:[\\u0345\\p{L}]))x|\\Q\\p{L}\\E"_s},
        // Sets it cannot read with certainty stay as written: nested, subtracted, other members.
        {u"(?i)[\\p{L}[:punct:]]"_s, false, u"(?i)[\\p{L}[:punct:]]"_s},
        {u"(?i)[\\p{L}&&[^a]]"_s, false, u"(?i)[\\p{L}&&[^a]]"_s},
        {u"(?i)[\\p{L}\\x{2160}]"_s, false, u"(?i)[\\p{L}\\x{2160}]"_s},
        {u"(?i)[-\\p{L}]"_s, false, u"(?i)[-\\p{L}]"_s},
        {u"(?ix)\\p{L} # a letter"_s, false, u"(?ix)\\p{L} # a letter"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(CaselessSets::closedBeforehand(c.pattern, c.caseInsensitive), c.expected);
    }
}

// What the rules find (groups, offsets) stays the same, and a faulty pattern is reported where
// it stands as written.
TEST(CaselessSets, ARuleFindsWhatItFoundBefore) {
    // The inserted groups do not capture, so groups 1 and 2 keep their numbers. In the first text
    // und and dann are skipped, group 1 is Ruf-Anna and group 2 is an; the match starts at 0 and
    // is 20 long.
    const QString rule = u"(?i)^\\s*+(?:(?:und|dann)\\s++)*+(\\p{L}[\\p{L}:\\-]*+)(?:\\s++(\\p{L}++))?"_s;
    const Regex regex(rule);
    for (const QString& text : {u"und dann Ruf-Anna an"_s, u"ΑΘΗΝΑ ͅκαι"_s, u"dann 𝐀𝐁 x"_s, u"  Kannst du"_s}) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<RegexMatch> found = regex.firstMatch(text);
        const auto reference = compiled(rule);
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString input(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        const std::unique_ptr<icu::RegexMatcher> matcher(reference->matcher(input, status));
        // Stops here on disagreement, since the positions below exist only after a find that
        // succeeded. The call also moves the reference matcher onto its match.
        ASSERT_EQ(found.has_value(), bool(matcher->find(status)));
        if (!found)
            continue;
        // Both sides count UTF-16 units, so the numbers compare directly even for the bold
        // letters, which take two units each.
        EXPECT_EQ(found->start, matcher->start(status));
        EXPECT_EQ(found->length, matcher->end(status) - matcher->start(status));
        EXPECT_EQ(found->group(2).size(), matcher->group(2, status).length());
    }
    // The minimum of 2 exceeds the maximum of 1, which ICU rejects.
    const QString faulty = u"(?i)\\p{L}{2,1}"_s;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    // Compiled only for the error code and offset. A failed compile returns null, which delete
    // accepts.
    delete icu::RegexPattern::compile(
        icu::UnicodeString(reinterpret_cast<const UChar*>(faulty.utf16()), int32_t(faulty.size())), 0, where, status);
    ASSERT_TRUE(U_FAILURE(status));
    // The rewritten set is 14 characters longer than \p{L}, so an offset counted in the rewritten
    // text would point too far along.
    EXPECT_EQ(Regex(faulty).errorMessage(),
              QString::fromUtf8(u_errorName(status)) + u" at offset "_s + QString::number(where.offset));
}
