#pragma once

#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "memory/Clock.h"
#include "platform/lm/Tool.h"
#include "tools/web/WebServices.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

// "wetter": the forecast of a place the user named, for the model. Also the forecast client
// behind every weather feature (place search and forecast of the public weather service,
// kept ten minutes per place name) and the words and emoji of the WMO weather codes.
class WeatherTool : public Tool {
public:
    struct Day {
        QDateTime date;  // start of the day in the device's time zone
        qint64 code = 0;
        qint64 tmin = 0;  // °C
        qint64 tmax = 0;
        double rain = 0;  // mm
        qint64 wind = 0;  // km/h
        qint64 gust = 0;
        std::optional<double> windDeg;

        bool operator==(const Day&) const = default;
    };

    struct Hour {
        QDateTime date;
        qint64 code = 0;
        qint64 temp = 0;
        qint64 rainChance = 0;  // percent
        qint64 wind = 0;
        qint64 gust = 0;
        std::optional<double> windDeg;

        bool operator==(const Hour&) const = default;
    };

    struct Alert {
        QString summary;
        std::optional<QUrl> url;

        bool operator==(const Alert&) const = default;
    };

    struct Forecast {
        QString place;  // "Berlin, Deutschland": the hit's name and country where present
        QList<Day> days;
        QList<Hour> hours;  // from an hour ago to 48 hours ahead
        QList<Alert> alerts;  // the weather service gives none

        bool operator==(const Forecast&) const = default;
    };

    explicit WeatherTool(std::shared_ptr<ResearchLog> log);
    WeatherTool(std::shared_ptr<ResearchLog> log, WebServices services, Clock clock);

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Never fails: a place nobody named is refused with a request to ask the user.
    QCoro::Task<QString> call(QJsonObject arguments) override;

    // The forecast of a place name; absent on every failure, whose reason goes into the log.
    static QCoro::Task<std::optional<Forecast>> forecast(QString place, std::shared_ptr<ResearchLog> log,
                                                         WebServices services = WebServices::fromSettings(),
                                                         Clock clock = systemClock());
    // Whether the place search knows a place of this name; a failed search knows none. The
    // hit is kept for the forecast that follows.
    static QCoro::Task<bool> knowsPlace(QString place, WebServices services = WebServices::fromSettings(),
                                        Clock clock = systemClock());
    // The German forecast text of the coming week for the model.
    static QCoro::Task<QString> fetch(QString place, std::shared_ptr<ResearchLog> log,
                                      WebServices services = WebServices::fromSettings(),
                                      Clock clock = systemClock());
    static QString forecastText(const std::optional<Forecast>& forecast, const QString& place);

    static QString describe(qint64 code, Lang lang);
    static QString icon(qint64 code);

    static void forgetForecastsForTesting();

private:
    std::shared_ptr<ResearchLog> m_log;
    WebServices m_services;
    Clock m_clock;
};
