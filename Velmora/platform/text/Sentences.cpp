#include "platform/text/Sentences.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace Sentences {

QStringList split(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status);
    if (U_SUCCESS(status))
        iterator->setText(&ut, status);
    QStringList sentences;
    if (U_FAILURE(status)) {
        if (!text.isEmpty())
            sentences.append(text);
    } else {
        int32_t start = iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
            sentences.append(text.mid(start, end - start));
    }
    utext_close(&ut);
    return sentences;
}

}
