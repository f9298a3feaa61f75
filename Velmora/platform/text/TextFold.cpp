/*
 * Changes the case of text, folds it for comparison and trims it by whole code points, using ICU
 * for the Unicode rules. Folding yields a key without case or non-spacing marks; equalFolded and
 * containsFolded fold both sides before comparing. Both trimming functions hand their own test to
 * one shared loop.
 */
#include "platform/text/TextFold.h"

#include "platform/text/IcuBridge.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace {

// ICU owns the returned instance, so it must not be deleted; failing to get it ends the program.
const icu::Normalizer2& normalizer(bool decompose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance =
        decompose ? icu::Normalizer2::getNFDInstance(status) : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) qFatal("ICU normalizer unavailable: %s", u_errorName(status));
    return *instance;
}

// Expects decomposed text: a precomposed é counts as a letter and would keep its accent.
icu::UnicodeString withoutNonSpacingMarks(const icu::UnicodeString& text) {
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    return kept;
}

// Drops code points for which `drop` holds from both ends, reading surrogate pairs whole.
template <typename Predicate>
QString trimWhere(const QString& text, Predicate drop) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const int32_t length = int32_t(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U16_NEXT(units, next, length, c);
        if (!drop(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U16_PREV(units, start, previous, c);
        if (!drop(c)) break;
        end = previous;
    }
    return text.mid(start, end - start);
}

} // namespace

namespace TextFold {

QString lower(const QString& text) {
    return IcuBridge::toQString(IcuBridge::copy(text).toLower(icu::Locale::getRoot()));
}

QString upper(const QString& text) {
    return IcuBridge::toQString(IcuBridge::copy(text).toUpper(icu::Locale::getRoot()));
}

QString lower(const QString& text, const QLocale& locale) {
    return IcuBridge::toQString(IcuBridge::copy(text).toLower(IcuBridge::locale(locale)));
}

// É becomes é, then e plus an accent, then e. ß becomes ss, so offsets in the result need not fit
// the original.
QString fold(const QString& text) {
    // Folding first: some folds (İ → i̇) bring marks of their own, which the decomposition
    // then separates so they go too; composing at the end keeps syllables such as Hangul whole.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString folded = IcuBridge::copy(text).foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decomposed = normalizer(true).normalize(folded, status);
    const icu::UnicodeString composed = normalizer(false).normalize(withoutNonSpacingMarks(decomposed), status);
    // If normalizing fails, the result is still case-folded but keeps its marks.
    return U_SUCCESS(status) ? IcuBridge::toQString(composed) : IcuBridge::toQString(folded);
}

// Müller and Mueller both give muller, but neue also becomes neu, so the result suits comparing,
// not display.
QString foldUmlautSpellings(const QString& text) {
    QString folded = fold(text);
    return folded.replace(QStringLiteral("ae"), QStringLiteral("a"))
        .replace(QStringLiteral("oe"), QStringLiteral("o"))
        .replace(QStringLiteral("ue"), QStringLiteral("u"));
}

bool equalFolded(const QString& a, const QString& b) {
    return fold(a) == fold(b);
}

// A needle that is empty or folds to nothing is found in every text.
bool containsFolded(const QString& haystack, const QString& needle) {
    return fold(haystack).contains(fold(needle));
}

// Compares exactly, without folding; an empty list gives false.
bool containsAny(const QString& text, const QStringList& words) {
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); });
}

QString trimmed(const QString& text, const QString& characters) {
    const QList<uint> set = characters.toUcs4();
    return trimWhere(text, [&](UChar32 c) { return set.contains(uint(c)); });
}

QString trimmedWhitespace(const QString& text) {
    return trimWhere(text, [](UChar32 c) { return u_isUWhiteSpace(c); });
}

}
