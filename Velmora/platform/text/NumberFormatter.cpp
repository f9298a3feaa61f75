/*
 * Turns doubles into decimal text for a locale and back through ICU. Formatting bounds the digit
 * counts first and falls back to Qt's plain notation when ICU reports an error. Parsing trims the
 * text, then accepts it only if ICU reads it to the end; a failure travels as an empty optional
 * until it becomes a flag and NaN.
 */
#include "platform/text/NumberFormatter.h"

#include "platform/text/IcuBridge.h"
#include "platform/text/TextFold.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>

namespace {

// Only a number that takes up the whole text counts: "12 apples" is not one.
std::optional<double> parseWhole(const QString& text, const QLocale& locale) {
    // Without this, empty text would pass the position check below, as 0 equals 0, and count as
    // zero.
    if (text.isEmpty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(IcuBridge::locale(locale), status));
    if (U_FAILURE(status)) return std::nullopt;
    icu::Formattable result;
    icu::ParsePosition position(0);
    format->parse(IcuBridge::alias(text), result, position);
    if (position.getIndex() != text.size()) return std::nullopt;
    const double value = result.getDouble(status);
    return U_SUCCESS(status) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

namespace NumberFormatter {

QString decimal(double value, const QLocale& locale, int minFraction, int maxFraction, bool grouping) {
    // The minimum is settled first because it is the lower bound of the next clamp, so 3 and 1
    // become 3 and 3.
    minFraction = std::clamp(minFraction, 0, 100);
    maxFraction = std::clamp(maxFraction, minFraction, 100);
    // ICU rounds the shortest decimal that reads back as `value` (2.675 stays 2.675, not
    // 2.67499…), so half-even rounding works on the digits a person sees.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString formatted =
        icu::number::NumberFormatter::withLocale(IcuBridge::locale(locale))
            .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
            .formatDouble(value, status)
            .toString(status);
    // The fallback ignores the locale and both fraction limits.
    return U_SUCCESS(status) ? IcuBridge::toQString(formatted) : QString::number(value);
}

double parse(const QString& text, const QLocale& locale, bool* ok) {
    const std::optional<double> value = parseWhole(TextFold::trimmedWhitespace(text), locale);
    if (ok) *ok = value.has_value();
    return value.value_or(std::nan(""));
}

}
