/*
 * Finds cluster boundaries with ICU's character iterator and cuts a text at them; clusters()
 * builds on of().
 */
#include "platform/text/GraphemeBoundaries.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace GraphemeBoundaries {

std::vector<qsizetype> of(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // ICU calls do nothing once `status` holds a failure, so one check after them covers them all.
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (U_SUCCESS(status))
        iterator->setText(&ut, status);
    std::vector<qsizetype> boundaries{0};
    if (U_FAILURE(status)) {
        // Without ICU each UTF-16 unit counts as its own cluster.
        for (qsizetype i = 1; i <= text.size(); ++i)
            boundaries.push_back(i);
    } else {
        // For "e", U+0301, "x" this adds 2 and 3 to the leading 0.
        for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next())
            boundaries.push_back(next);
    }
    utext_close(&ut);
    return boundaries;
}

QStringList clusters(const QString& text) {
    const std::vector<qsizetype> boundaries = of(text);
    QStringList result;
    // Neighbouring boundaries enclose one cluster; empty text has only the 0 and gives none.
    for (size_t i = 0; i + 1 < boundaries.size(); ++i)
        result.append(text.mid(boundaries[i], boundaries[i + 1] - boundaries[i]));
    return result;
}

}
