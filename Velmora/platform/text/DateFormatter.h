#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Dates and times by CLDR pattern or skeleton for a locale, in a given time zone.
namespace DateFormatter {
// An explicit CLDR pattern such as "EEEE, d. MMMM y".
QString withPattern(const QDateTime& moment, const QString& pattern, const QLocale& locale,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());
// A CLDR skeleton such as "yMMMMEEEEd": the locale picks order and punctuation.
QString withSkeleton(const QDateTime& moment, const QString& skeleton, const QLocale& locale,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());
// How far `moment` lies from `now` in its largest whole unit, in words, with named forms
// where the locale has them: "yesterday", "3 hours ago", "in 2 days", "now".
QString relative(const QDateTime& moment, const QDateTime& now, const QLocale& locale);
}
