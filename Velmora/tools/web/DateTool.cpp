/*
 * Tells which day it is in German: four dates from yesterday to the day after tomorrow, then the
 * time of day. A call reads the injected clock once and hands that moment to answer, which appends
 * the time to the text from dateOverview. The dates stay German, while the time's form follows the
 * locale given at construction.
 */
#include "tools/web/DateTool.h"

#include "platform/text/DateFormatter.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

DateTool::DateTool()
    : DateTool(&QDateTime::currentDateTime, QTimeZone::systemTimeZone(), QLocale::system()) {}

DateTool::DateTool(Clock clock, QTimeZone zone, QLocale locale)
    : m_clock(std::move(clock)), m_zone(std::move(zone)), m_locale(std::move(locale)) {}

QString DateTool::name() const {
    return u"aktuellesDatum"_s;
}

QString DateTool::description() const {
    return u"Liefert das aktuelle Datum und die Uhrzeit."_s;
}

QJsonObject DateTool::parameters() const {
    return {{u"type"_s, u"object"_s}, {u"properties"_s, QJsonObject()}, {u"additionalProperties"_s, false}};
}

QCoro::Task<QString> DateTool::call(QJsonObject) {
    co_return answer(m_clock(), m_zone, m_locale);
}

QString DateTool::dateOverview(const QDateTime& now, const QTimeZone& zone) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    // One reading of the clock for all four days, so they cannot straddle a midnight.
    const QDateTime local = now.toTimeZone(zone);
    // Days are added by the zone's calendar, not as blocks of 24 hours, so a clock change neither
    // skips nor repeats a date.
    const auto day = [&](int offset) {
        return DateFormatter::withPattern(local.addDays(offset), u"EEEE, d. MMMM yyyy"_s, german, zone);
    };
    return u"Gestern: "_s + day(-1) + u". Heute: "_s + day(0) + u". Morgen: "_s + day(1) + u". Übermorgen: "_s +
           day(2) + u"."_s;
}

QString DateTool::answer(const QDateTime& now, const QTimeZone& zone, const QLocale& locale) {
    return dateOverview(now, zone) + u" Uhrzeit: "_s + locale.toString(now.toTimeZone(zone).time(), QLocale::ShortFormat);
}
