/*
 * Feeds byte pieces one by one through Utf8Repair::append and compares the text gathered at the
 * end.
 */
#include "platform/lm/Utf8Repair.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string text;  // after all pieces
};

// text and settled belong together and carry over from call to call, so a character begun in one
// piece can be finished by a later one.
std::string appended(const std::vector<std::string>& pieces) {
    std::string text;
    size_t settled = 0;
    for (const std::string& piece : pieces) {
        Utf8Repair::append(text, settled, piece);
    }
    return text;
}
}

TEST(Utf8Repair, WholeCharactersStayAndBrokenSequencesBecomeReplacementCharacters) {
    // EF BF BD is U+FFFD. The cut-off start E7 A9 becomes a single one, while C0 AF, ED A0 80 and
    // F4 90 80 80 give one per byte. Splitting the literal before b keeps b from being read as
    // another hex digit.
    const std::vector<Case> cases = {
        {"plain text", {"Guten ", "Tag"}, "Guten Tag"},
        {"a character split across pieces", {"Gr\xC3", "\xBC\xC3\x9F", "e \xF0\x9F", "\x98", "\x80"},
         "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"},
        {"an unfinished character at the end waits", {"Gr\xC3"}, "Gr\xC3"},
        {"a lead byte followed by text", {"a\xE7\xA9", " eben"}, "a\xEF\xBF\xBD eben"},
        {"a stray continuation byte", {"a\x80" "b"}, "a\xEF\xBF\xBD" "b"},
        {"an overlong form", {"\xC0\xAF" "x"}, "\xEF\xBF\xBD\xEF\xBF\xBD" "x"},
        {"a surrogate", {"\xED\xA0\x80"}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", {"\xF4\x90\x80\x80" "!"}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appended(c.pieces), c.text) << c.name;
    }
}
