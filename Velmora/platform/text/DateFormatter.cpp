/*
 * Turns moments into text through ICU, either as a distance from now or as a date and time in a
 * given zone. A skeleton is first resolved to a pattern for the locale and cached, then formatted
 * by the same function that serves explicit patterns. An invalid moment or an ICU failure gives an
 * empty string.
 */
#include "platform/text/DateFormatter.h"

#include "platform/text/IcuBridge.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

namespace {

struct Distance {
    qint64 amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// The largest unit with a whole, non-zero count between the two moments, calendar years
// and months first, then weeks, days, hours, minutes and seconds.
Distance largestUnit(const QDateTime& from, const QDateTime& to) {
    // Expects `from` not to be later than `to`. Each try counts from the original date, so a day
    // clamped in a short month does not carry over: 31 January plus one month is 28 February, plus
    // two is 31 March.
    int years = 0;
    while (from.addYears(years + 1) <= to) ++years;
    if (years > 0) return {years, UDAT_REL_UNIT_YEAR};
    int months = 0;
    while (from.addMonths(months + 1) <= to) ++months;
    if (months > 0) return {months, UDAT_REL_UNIT_MONTH};
    const qint64 seconds = from.secsTo(to);
    constexpr std::array<std::pair<qint64, URelativeDateTimeUnit>, 4> units{{
        {7 * 86400, UDAT_REL_UNIT_WEEK}, {86400, UDAT_REL_UNIT_DAY}, {3600, UDAT_REL_UNIT_HOUR}, {60, UDAT_REL_UNIT_MINUTE}}};
    // Lengths descend, so the first that fits is the largest; the division drops the rest, and 10
    // days become 1 week.
    for (const auto& [length, unit] : units) {
        if (seconds >= length) return {seconds / length, unit};
    }
    // Under a minute, including 0 for equal moments.
    return {seconds, UDAT_REL_UNIT_SECOND};
}

} // namespace

namespace DateFormatter {

QString relative(const QDateTime& moment, const QDateTime& now, const QLocale& locale) {
    if (!moment.isValid() || !now.isValid()) return QString();
    const bool past = moment <= now;
    // The earlier moment goes first, as largestUnit needs; the direction returns below as the
    // sign, negative for the past.
    const Distance distance = past ? largestUnit(moment, now) : largestUnit(now, moment);
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(IcuBridge::locale(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return QString();
    icu::UnicodeString formatted;
    formatter.format(double(past ? -distance.amount : distance.amount), distance.unit, formatted, status);
    return U_FAILURE(status) ? QString() : IcuBridge::toQString(formatted);
}


QString withPattern(const QDateTime& moment, const QString& pattern, const QLocale& locale, const QTimeZone& zone) {
    if (!moment.isValid()) return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(IcuBridge::alias(pattern), IcuBridge::locale(locale), status);
    if (U_FAILURE(status)) return QString();
    // The format takes ownership of the zone, hence release().
    format.adoptTimeZone(IcuBridge::zone(zone, moment).release());
    icu::UnicodeString formatted;
    format.format(UDate(moment.toMSecsSinceEpoch()), formatted);
    return IcuBridge::toQString(formatted);
}

QString withSkeleton(const QDateTime& moment, const QString& skeleton, const QLocale& locale, const QTimeZone& zone) {
    // A pattern generator loads much of the locale's data, so each skeleton is resolved once.
    static QMutex guard;
    static QHash<QString, QString> patterns;
    // The line break keeps locale and skeleton apart, as in "de_DE", then "yMMMMEEEEd".
    const QString key = locale.name() + u'\n' + skeleton;
    QMutexLocker lock(&guard);
    auto known = patterns.constFind(key);
    if (known == patterns.constEnd()) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(IcuBridge::locale(locale), status));
        // Failures are not cached, so the next call tries again.
        if (U_FAILURE(status)) return QString();
        const icu::UnicodeString pattern = generator->getBestPattern(IcuBridge::alias(skeleton), status);
        if (U_FAILURE(status)) return QString();
        known = patterns.insert(key, IcuBridge::toQString(pattern));
    }
    // Copied while the lock is held, because an insert by another thread may invalidate the
    // iterator. Formatting then runs without blocking others.
    const QString pattern = *known;
    lock.unlock();
    return withPattern(moment, pattern, locale, zone);
}

}
