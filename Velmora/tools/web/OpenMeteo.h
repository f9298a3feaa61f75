#pragma once

#include "tools/web/WeatherTool.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QString>
#include <QUrl>
#include <optional>

// The requests and answers of the public weather service: its place search and its daily and
// hourly forecast.
namespace OpenMeteo {

struct Hit {
    double latitude = 0;
    double longitude = 0;
    QString label;  // name and country, each where present, joined by ", "

    bool operator==(const Hit&) const = default;
};

QUrl searchUrl(const QUrl& endpoint, const QString& place);
QUrl forecastUrl(const QUrl& endpoint, double latitude, double longitude);

// The first hit of a place search; absent when there is none with a numeric position.
std::optional<Hit> firstHit(const QJsonDocument& answer);
// The days of a forecast answer; absent when its daily block is incomplete. Dates are read
// in the zone of `now`.
std::optional<QList<WeatherTool::Day>> days(const QJsonDocument& answer, const QDateTime& now);
// The hours from an hour before `now` to 48 hours after it; empty when the hourly block is
// missing or incomplete.
QList<WeatherTool::Hour> hours(const QJsonDocument& answer, const QDateTime& now);

// The shortest decimal that reads back as the same double, always with a fractional digit
// ("52.52437", "52.0", "0.0").
QString shortestDecimal(double value);

}
