/*
 * Accepts only ASCII digits with at most one point and converts them under a C locale created
 * once, so signs, exponents, spaces and words such as "inf" are refused before strtod_l could read
 * them.
 */
#include "tools/personal/PlainDecimal.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool isPlainDecimal(const QString& text) {
    bool digit = false;
    bool point = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Refuses an empty text and a lone ".", which hold no digit.
    return digit;
}

// QCoreApplication adopts the user's LC_NUMERIC, under which strtod would expect a comma.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

}

namespace PlainDecimal {

std::optional<double> read(const QString& text) {
    if (!isPlainDecimal(text))
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    return strtod_l(ascii.constData(), nullptr, cLocale());
}

}
