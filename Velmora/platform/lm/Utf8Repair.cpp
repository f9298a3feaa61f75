#include "platform/lm/Utf8Repair.h"

namespace {
const std::string_view replacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts, and the range its second byte must fall in
// (which rules out overlong forms, surrogates and code points beyond U+10FFFF); 0 when the
// byte cannot start a sequence.
struct Lead {
    size_t length;
    unsigned char low;
    unsigned char high;
};

Lead lead(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0};
    if (byte < 0xC2) return {0, 0, 0};
    if (byte < 0xE0) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte < 0xF0) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte < 0xF4) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// How many bytes from `at` form a valid start of the character there (all of it when whole).
size_t validPrefix(const std::string& text, size_t at, const Lead& first) {
    size_t length = 1;
    for (; length < first.length && at + length < text.size(); ++length) {
        const auto byte = static_cast<unsigned char>(text[at + length]);
        const bool fits = length == 1 ? byte >= first.low && byte <= first.high : byte >= 0x80 && byte <= 0xBF;
        if (!fits) {
            break;
        }
    }
    return length;
}
}

void Utf8Repair::append(std::string& text, size_t& settled, std::string_view piece) {
    text.append(piece);
    while (settled < text.size()) {
        const Lead first = lead(static_cast<unsigned char>(text[settled]));
        const size_t valid = first.length == 0 ? 0 : validPrefix(text, settled, first);
        if (valid == first.length && first.length > 0) {
            settled += valid;
        } else if (first.length > 0 && settled + valid == text.size()) {
            return;  // unfinished at the end: the next piece may complete it
        } else {
            // The bytes that began the broken sequence give way to one replacement character.
            const size_t broken = valid == 0 ? 1 : valid;
            text.replace(settled, broken, replacement);
            settled += replacement.size();
        }
    }
}
