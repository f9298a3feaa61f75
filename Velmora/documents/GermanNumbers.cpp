/*
 * Formats doubles through NumberFormatter::decimal with one German locale, created on first use;
 * the two functions differ only in the minimum number of decimals.
 */
#include "documents/GermanNumbers.h"

#include "platform/text/NumberFormatter.h"

#include <QLocale>

namespace {
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}
}

namespace GermanNumbers {

QString upToTwoDecimals(double value) {
    return NumberFormatter::decimal(value, german(), 0, 2);
}

QString twoDecimals(double value) {
    return NumberFormatter::decimal(value, german(), 2, 2);
}

}
