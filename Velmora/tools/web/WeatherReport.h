#pragma once

#include "engine/Lang.h"
#include "tools/web/WeatherTool.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Weather answers written without the model: which days or hours a message asks about
// (German, English and Swedish wordings alike) and the Markdown answer for them. Days start
// at midnight in the time zone of the `now` passed in.
namespace WeatherReport {

struct DaySpan {
    QDateTime from;  // start of the first day
    int days = 1;
    std::optional<QString> label;  // heading in the interface language

    bool operator==(const DaySpan&) const = default;
};

struct HourSpan {
    QDateTime from;  // inclusive
    QDateTime to;    // exclusive
    int step = 1;    // every step-th hour is shown
    QString label;

    bool operator==(const HourSpan&) const = default;
};

// The days a message asks about; 3 days from today (7 for rain, snow or storm words) when it
// names none.
DaySpan range(const QString& text, const QDateTime& now);
std::optional<DaySpan> explicitRange(const QString& text, const QDateTime& now);
std::optional<HourSpan> hourRange(const QString& text, const QDateTime& now);
// Whether the message names a day or a time at all.
bool mentionsTime(const QString& text);
bool asksWind(const QString& text);

// The answer to `prompt`, for the time named in `timeFrom` when given (a follow-up without
// time words keeps the span of the question before). Clock times follow `clockLocale`.
QString answer(const WeatherTool::Forecast& forecast, const QString& prompt, const std::optional<QString>& timeFrom,
               Lang lang, const QDateTime& now = QDateTime::currentDateTime(),
               const QLocale& clockLocale = Lang::clockLocale());

// "mäßiger Wind (25 km/h aus West), Böen bis 62 km/h".
QString windText(qint64 wind, qint64 gust, std::optional<double> deg, Lang lang);
QString windWord(qint64 wind);
std::optional<QString> direction(std::optional<double> degrees);
// km/h, or m/s for Swedish.
QString speed(qint64 kmh, Lang lang);

}
