#include "platform/text/DateFormatter.h"

#include "platform/text/IcuBridge.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// An IANA zone as ICU knows it; a zone ICU does not know (such as Qt's "UTC+01:00")
// becomes a fixed offset equal to the zone's offset at that moment.
std::unique_ptr<icu::TimeZone> icuZone(const QTimeZone& zone, const QDateTime& moment) {
    const icu::UnicodeString id = IcuBridge::copy(QString::fromUtf8(zone.id()));
    std::unique_ptr<icu::TimeZone> known(icu::TimeZone::createTimeZone(id));
    if (known && *known != icu::TimeZone::getUnknown()) return known;
    return std::make_unique<icu::SimpleTimeZone>(zone.offsetFromUtc(moment) * 1000, id);
}

} // namespace

namespace DateFormatter {

QString withPattern(const QDateTime& moment, const QString& pattern, const QLocale& locale, const QTimeZone& zone) {
    if (!moment.isValid()) return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(IcuBridge::alias(pattern), IcuBridge::locale(locale), status);
    if (U_FAILURE(status)) return QString();
    format.adoptTimeZone(icuZone(zone, moment).release());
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
