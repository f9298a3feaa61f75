#include "platform/text/DateFormatter.h"

#include "platform/text/IcuBridge.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace DateFormatter {

QString withPattern(const QDateTime& moment, const QString& pattern, const QLocale& locale, const QTimeZone& zone) {
    if (!moment.isValid()) return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(IcuBridge::alias(pattern), IcuBridge::locale(locale), status);
    if (U_FAILURE(status)) return QString();
    format.adoptTimeZone(IcuBridge::zone(zone, moment).release());
    icu::UnicodeString formatted;
    format.format(UDate(moment.toMSecsSinceEpoch()), formatted);
    return IcuBridge::toQString(formatted);
}

QString withSkeleton(const QDateTime& moment, const QString& skeleton, const QLocale& locale, const QTimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(IcuBridge::locale(locale), status));
    if (U_FAILURE(status)) return QString();
    const icu::UnicodeString pattern = generator->getBestPattern(IcuBridge::alias(skeleton), status);
    if (U_FAILURE(status)) return QString();
    return withPattern(moment, IcuBridge::toQString(pattern), locale, zone);
}

}
