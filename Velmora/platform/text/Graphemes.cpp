#include "platform/text/Graphemes.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace {

// Creating a break iterator loads rules, so each thread keeps one and points it at new text.
icu::BreakIterator& characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) qFatal("ICU grapheme iterator unavailable: %s", u_errorName(status));
        return created;
    }();
    return *iterator;
}

// Runs `walk` with the thread's iterator set on `text` (read in place, not copied).
template <typename Walk>
qsizetype walkClusters(const QString& text, Walk walk) {
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    icu::BreakIterator& iterator = characterIterator();
    iterator.setText(&ut, status);
    const qsizetype result = U_SUCCESS(status) ? walk(iterator) : text.size();
    utext_close(&ut);
    return result;
}

// The UTF-16 offset just after the first n clusters (the whole length when there are fewer).
qsizetype offsetAfterFirst(const QString& text, qsizetype n) {
    if (n <= 0) return 0;
    return walkClusters(text, [&](icu::BreakIterator& it) -> qsizetype {
        it.first();
        int32_t boundary = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int32_t next = it.next();
            if (next == icu::BreakIterator::DONE) break;
            boundary = next;
        }
        return boundary;
    });
}

// The UTF-16 offset where the last n clusters begin (0 when there are fewer).
qsizetype offsetOfLast(const QString& text, qsizetype n) {
    if (n <= 0) return text.size();
    return walkClusters(text, [&](icu::BreakIterator& it) -> qsizetype {
        int32_t boundary = it.last();
        for (qsizetype i = 0; i < n; ++i) {
            const int32_t previous = it.previous();
            if (previous == icu::BreakIterator::DONE) break;
            boundary = previous;
        }
        return boundary;
    });
}

} // namespace

namespace Graphemes {

qsizetype count(const QString& text) {
    return walkClusters(text, [](icu::BreakIterator& it) -> qsizetype {
        qsizetype clusters = 0;
        it.first();
        while (it.next() != icu::BreakIterator::DONE) ++clusters;
        return clusters;
    });
}

bool longerThan(const QString& text, qsizetype n) {
    return offsetAfterFirst(text, n) < text.size();
}

QString prefix(const QString& text, qsizetype n) {
    return text.left(offsetAfterFirst(text, n));
}

QString suffix(const QString& text, qsizetype n) {
    return text.mid(offsetOfLast(text, n));
}

QString dropFirst(const QString& text, qsizetype n) {
    return text.mid(offsetAfterFirst(text, n));
}

}
