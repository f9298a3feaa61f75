/*
 * Builds the addresses for a place search and a forecast, and turns the JSON answers into a hit,
 * days and hours. The forecast arrives as parallel arrays, one per quantity, where the same index
 * means the same day or hour. dailySeries and hourlySeries check these arrays first; days and
 * hours then read across them by index. A bad required array makes the whole block unusable, while
 * a bad optional one costs only its own values. Without a usable block, days gives an absent value
 * and hours an empty list.
 */
#include "tools/web/OpenMeteo.h"

#include "platform/net/UrlQuery.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The hour back keeps the entry of the running hour, whose start already lies in the past.
constexpr qint64 hourBefore = 3600;
constexpr qint64 hoursAhead = 48 * 3600;
// Past this a rounded value would not fit a 64-bit integer; the service never sends one.
constexpr double largestNumber = 9.0e15;

// These names must match the keys that dailySeries and hourlySeries look up. Leaving out a
// required one makes its block unusable; leaving out an optional one gives zeros or absent values.
const QString dailyFields = u"temperature_2m_max,temperature_2m_min,precipitation_sum,weather_code,"
                            u"wind_speed_10m_max,wind_gusts_10m_max,wind_direction_10m_dominant"_s;
const QString hourlyFields = u"temperature_2m,weather_code,precipitation_probability,wind_speed_10m,"
                             u"wind_gusts_10m,wind_direction_10m"_s;

bool isUsableNumber(const QJsonValue& value) {
    return value.isDouble() && std::abs(value.toDouble()) < largestNumber;
}

bool isInteger(const QJsonValue& value) {
    // JSON has a single number type, so wholeness is tested by value: 3.0 passes, 3.5 does not.
    return isUsableNumber(value) && std::trunc(value.toDouble()) == value.toDouble();
}

// The array under the key when every element passes the test, else absent.
std::optional<QJsonArray> arrayOf(const QJsonObject& block, const QString& key, bool (*test)(const QJsonValue&)) {
    const QJsonValue value = block.value(key);
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // One bad element rejects the whole array; dropping just that element would shift the later
    // ones against their times.
    for (const QJsonValue& element : array) {
        if (!test(element))
            return std::nullopt;
    }
    return array;
}

bool isString(const QJsonValue& value) {
    return value.isString();
}

bool isNumberOrNull(const QJsonValue& value) {
    return value.isNull() || isUsableNumber(value);
}

// Optional series may hold nulls; a missing or mistyped one reads as empty.
QJsonArray optionalSeries(const QJsonObject& block, const QString& key) {
    return arrayOf(block, key, isNumberOrNull).value_or(QJsonArray());
}

// Halves away from zero.
qint64 rounded(const QJsonValue& value) {
    return std::llround(value.toDouble());
}

qint64 roundedOrZero(const QJsonArray& series, qsizetype index) {
    // A null or a series that is too short reads as 0, so the result does not tell a missing value
    // from a true zero. Otherwise 2.5 becomes 3 and -2.5 becomes -3.
    return index < series.size() && !series.at(index).isNull() ? rounded(series.at(index)) : 0;
}

// Stays absent rather than 0, because 0 degrees is itself a wind direction.
std::optional<double> valueOrAbsent(const QJsonArray& series, qsizetype index) {
    if (index >= series.size() || series.at(index).isNull())
        return std::nullopt;
    return series.at(index).toDouble();
}

std::optional<QDateTime> dayStart(const QString& text, const QTimeZone& zone) {
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    // The first moment of the day in that zone, which is later than 00:00 where a clock change
    // skips midnight.
    return date.isValid() ? std::optional(date.startOfDay(zone)) : std::nullopt;
}

std::optional<QDateTime> hourStart(const QString& text, const QTimeZone& zone) {
    const QDateTime local = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm"_s);
    if (!local.isValid())
        return std::nullopt;
    // The text carries no offset, so its date and time are taken as they stand and placed in the
    // given zone.
    return QDateTime(local.date(), local.time(), zone);
}

struct DailySeries {
    QJsonArray time, tmax, tmin, rain, code, wind, gust, direction;
};

std::optional<DailySeries> dailySeries(const QJsonDocument& answer) {
    const QJsonValue daily = answer.object().value(u"daily"_s);
    // On a document that is no object, object() gives an empty one, so the lookup above finds
    // nothing and both tests fail cleanly.
    if (!answer.isObject() || !daily.isObject())
        return std::nullopt;
    const QJsonObject block = daily.toObject();
    const auto time = arrayOf(block, u"time"_s, isString);
    const auto tmax = arrayOf(block, u"temperature_2m_max"_s, isUsableNumber);
    const auto tmin = arrayOf(block, u"temperature_2m_min"_s, isUsableNumber);
    const auto rain = arrayOf(block, u"precipitation_sum"_s, isUsableNumber);
    const auto code = arrayOf(block, u"weather_code"_s, isInteger);
    // Dates, temperatures, rain and code are required; the wind series below may be missing.
    if (!time || !tmax || !tmin || !rain || !code)
        return std::nullopt;
    return DailySeries{*time, *tmax, *tmin, *rain, *code,
                       optionalSeries(block, u"wind_speed_10m_max"_s),
                       optionalSeries(block, u"wind_gusts_10m_max"_s),
                       optionalSeries(block, u"wind_direction_10m_dominant"_s)};
}

struct HourlySeries {
    QJsonArray time, temp, code, rainChance, wind, gust, direction;
};

std::optional<HourlySeries> hourlySeries(const QJsonDocument& answer) {
    const QJsonValue hourly = answer.object().value(u"hourly"_s);
    if (!hourly.isObject())
        return std::nullopt;
    const QJsonObject block = hourly.toObject();
    const auto time = arrayOf(block, u"time"_s, isString);
    const auto temp = arrayOf(block, u"temperature_2m"_s, isUsableNumber);
    const auto code = arrayOf(block, u"weather_code"_s, isInteger);
    // Only time, temperature and code are required here; the chance of rain is optional, unlike
    // the daily rain sum.
    if (!time || !temp || !code)
        return std::nullopt;
    return HourlySeries{*time, *temp, *code,
                        optionalSeries(block, u"precipitation_probability"_s),
                        optionalSeries(block, u"wind_speed_10m"_s),
                        optionalSeries(block, u"wind_gusts_10m"_s),
                        optionalSeries(block, u"wind_direction_10m"_s)};
}

}

namespace OpenMeteo {

QUrl searchUrl(const QUrl& endpoint, const QString& place) {
    // One result is requested, since firstHit reads no further than the first.
    return UrlQuery::withItems(endpoint, {{u"name"_s, place}, {u"count"_s, u"1"_s}, {u"language"_s, u"de"_s}});
}

QUrl forecastUrl(const QUrl& endpoint, double latitude, double longitude) {
    // With the zone set to auto, times come back local to the forecast place and without an
    // offset; days and hours read them in the zone of `now`.
    return UrlQuery::withItems(endpoint, {{u"latitude"_s, shortestDecimal(latitude)},
                                          {u"longitude"_s, shortestDecimal(longitude)},
                                          {u"daily"_s, dailyFields},
                                          {u"hourly"_s, hourlyFields},
                                          {u"timezone"_s, u"auto"_s},
                                          {u"forecast_days"_s, u"14"_s}});
}

std::optional<Hit> firstHit(const QJsonDocument& answer) {
    const QJsonValue results = answer.object().value(u"results"_s);
    if (!answer.isObject() || !results.isArray() || results.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue first = results.toArray().first();
    if (!first.isObject())
        return std::nullopt;
    const QJsonObject hit = first.toObject();
    if (!hit.value(u"latitude"_s).isDouble() || !hit.value(u"longitude"_s).isDouble())
        return std::nullopt;
    QStringList label;
    // Joining only the parts that are present avoids a stray comma: "Berlin, Deutschland", or just
    // "Berlin" without a country.
    for (const QString& key : {u"name"_s, u"country"_s}) {
        if (hit.value(key).isString())
            label.append(hit.value(key).toString());
    }
    return Hit{hit.value(u"latitude"_s).toDouble(), hit.value(u"longitude"_s).toDouble(), label.join(u", "_s)};
}

std::optional<QList<WeatherTool::Day>> days(const QJsonDocument& answer, const QDateTime& now) {
    const std::optional<DailySeries> series = dailySeries(answer);
    if (!series)
        return std::nullopt;
    // The shortest required array sets the limit: 14 dates with 13 codes give at most 13 days. The
    // optional wind arrays do not count, as their readers check the length themselves.
    const qsizetype complete =
        std::min({series->tmax.size(), series->tmin.size(), series->rain.size(), series->code.size()});
    QList<WeatherTool::Day> list;
    for (qsizetype i = 0; i < series->time.size(); ++i) {
        const std::optional<QDateTime> date = dayStart(series->time.at(i).toString(), now.timeZone());
        // An unreadable date drops only its own day; the index still moves on, so later days keep
        // their own values.
        if (!date || i >= complete)
            continue;
        list.append({.date = *date,
                     .code = rounded(series->code.at(i)),
                     .tmin = rounded(series->tmin.at(i)),
                     .tmax = rounded(series->tmax.at(i)),
                     .rain = series->rain.at(i).toDouble(),
                     .wind = roundedOrZero(series->wind, i),
                     .gust = roundedOrZero(series->gust, i),
                     .windDeg = valueOrAbsent(series->direction, i)});
    }
    return list;
}

QList<WeatherTool::Hour> hours(const QJsonDocument& answer, const QDateTime& now) {
    const std::optional<HourlySeries> series = hourlySeries(answer);
    if (!series)
        return {};
    // With hourly entries and `now` at 14:30, the list runs from today's 14:00 to 14:00 two days
    // later, 49 entries if no clock change falls between. The start is included and the end is
    // not.
    const QDateTime earliest = now.addSecs(-hourBefore);
    const QDateTime end = now.addSecs(hoursAhead);
    QList<WeatherTool::Hour> list;
    for (qsizetype i = 0; i < series->time.size(); ++i) {
        const std::optional<QDateTime> date = hourStart(series->time.at(i).toString(), now.timeZone());
        if (!date || i >= series->temp.size() || i >= series->code.size() || *date < earliest || *date >= end)
            continue;
        list.append({.date = *date,
                     .code = rounded(series->code.at(i)),
                     .temp = rounded(series->temp.at(i)),
                     .rainChance = roundedOrZero(series->rainChance, i),
                     .wind = roundedOrZero(series->wind, i),
                     .gust = roundedOrZero(series->gust, i),
                     .windDeg = valueOrAbsent(series->direction, i)});
    }
    return list;
}

QString shortestDecimal(double value) {
    // Gives the fewest digits that read back as the same number, without an exponent. 52.52 stays
    // "52.52", and 13 becomes "13.0" through the step below.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

}
