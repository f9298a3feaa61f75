/*
 * Follows a forecast from the place search through the forecast request to the parsed days and
 * hours, with a local fixture server in place of the real service. The fixture sets up the routes,
 * the log and a clock that tests can move, and forecast() runs one complete request. Forecasts are
 * remembered between calls, so request and log counts tell whether an answer came from memory or
 * from the server. The tests for parsing, number text and search hits call OpenMeteo directly and
 * need no server.
 */
#include "tools/web/OpenMeteo.h"
#include "tools/web/WeatherTool.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone berlin("Europe/Berlin");

// The year is 2025 because the dates in the forecast fixture are; the hour window is cut around
// `now`, so another date would leave it empty.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, 12, day), QTime(hour, minute), berlin);
}

QJsonObject fixtureObject(const QString& name) {
    return QJsonDocument::fromJson(FixtureServer::fixtureFile(u"weather/"_s + name)).object();
}

// The forecast fixture with one entry of a block replaced (or removed when `value` is undefined).
QByteArray forecastWith(const QString& block, const QString& key, const QJsonValue& value) {
    QJsonObject answer = fixtureObject(u"forecast-berlin.json"_s);
    // toObject() returns a copy, so a change to it doesn't reach the answer until the block is
    // inserted again below.
    QJsonObject inner = answer.value(block).toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner.insert(key, value);
    answer.insert(block, inner);
    return QJsonDocument(answer).toJson();
}

QByteArray withoutBlock(const QString& block) {
    QJsonObject answer = fixtureObject(u"forecast-berlin.json"_s);
    answer.remove(block);
    return QJsonDocument(answer).toJson();
}

class WeatherForecast : public ::testing::Test {
protected:
    // The memory of forecasts is static and outlives a test, so without this a forecast from one
    // test could answer the request of the next.
    WeatherForecast() { WeatherTool::forgetForecastsForTesting(); }

    void serve(const QByteArray& forecast, const QString& geocoding = u"geocoding-berlin.json"_s, int status = 200) {
        server.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/"_s + geocoding)});
        // The status applies to the forecast alone; the place search keeps its default, so an
        // error here comes after a place was found.
        server.addRoute({.path = u"/v1/forecast"_s, .status = status, .body = forecast});
    }
    void serveBerlin() { serve(FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s)); }

    std::optional<WeatherTool::Forecast> forecast(const QString& place) {
        // The clock is a function that reads `now` when it is called, so a test moves time by
        // assigning the member between two calls.
        return TestTasks::wait(WeatherTool::forecast(place, log, loopbackWebServices(server), [this] { return now; }));
    }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
    QDateTime now = at(13, 15, 30);
};

}

TEST_F(WeatherForecast, SearchesThePlaceThenAsksForTheForecastOfItsCoordinates) {
    serveBerlin();
    // The space and the ampersand check the encoding: unescaped, the ampersand would end the name
    // parameter in the query expected below.
    const auto found = forecast(u"Berlin & Co"_s);
    ASSERT_TRUE(found);

    EXPECT_EQ(found->place, u"Berlin, Deutschland"_s);
    ASSERT_EQ(found->days.size(), 4);
    EXPECT_EQ(found->days[1], (WeatherTool::Day{.date = at(14, 0), .code = 61, .tmin = 3, .tmax = 6, .rain = 2.46,
                                                .wind = 25, .gust = 62, .windDeg = 250.0}));
    // A null gust becomes 0, but a null direction stays empty, since 0 degrees would mean a wind
    // from the north.
    EXPECT_EQ(found->days[2].gust, 0) << "a null gust";
    EXPECT_EQ(found->days[2].windDeg, std::nullopt);
    EXPECT_EQ(found->days[3].tmax, 3) << "2.5 rounds away from zero";
    EXPECT_EQ(found->days[3].tmin, -3) << "-2.5 rounds away from zero";
    // At 15:30 the window opens one hour earlier, at 14:30, so 15:00 is the first full hour in it.
    // It closes 48 hours after 15:30, so 15:00 two days later still fits: 48 steps and 49 hours.
    ASSERT_EQ(found->hours.size(), 49) << "from 15:00 today to 15:00 the day after tomorrow";
    EXPECT_EQ(found->hours.first().date, at(13, 15));
    EXPECT_EQ(found->hours.last().date, at(15, 15));
    EXPECT_TRUE(found->alerts.isEmpty());

    EXPECT_EQ(log->entries(), (QStringList{u"Wetter: Berlin & Co"_s, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
    const QList<FixtureRequest> requests = server.received();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path + u"?"_s + requests[0].query, u"/v1/search?name=Berlin%20%26%20Co&count=1&language=de"_s);
    // All 14 days are requested whatever the question, and the coordinates go out with the digits
    // the place search gave.
    EXPECT_EQ(requests[1].path + u"?"_s + requests[1].query,
              u"/v1/forecast?latitude=52.52437&longitude=13.41053&daily=temperature_2m_max%2Ctemperature_2m_min%2C"
              u"precipitation_sum%2Cweather_code%2Cwind_speed_10m_max%2Cwind_gusts_10m_max%2C"
              u"wind_direction_10m_dominant&hourly=temperature_2m%2Cweather_code%2Cprecipitation_probability%2C"
              u"wind_speed_10m%2Cwind_gusts_10m%2Cwind_direction_10m&timezone=auto&forecast_days=14"_s);
}

TEST_F(WeatherForecast, ASecondAskWithinTenMinutesIsAnsweredFromMemoryWhateverTheCase) {
    serveBerlin();
    const auto first = forecast(u"Berlin"_s);
    // One second short of ten minutes the stored forecast still answers. The extra second below
    // makes it stale, and then both the place search and the forecast are requested again.
    now = now.addSecs(599);
    const auto second = forecast(u"BERLIN"_s);

    EXPECT_EQ(first, second);
    EXPECT_EQ(server.received().size(), 2);
    EXPECT_EQ(log->count(), 2) << "the stored forecast writes no line";

    now = now.addSecs(1);
    EXPECT_TRUE(forecast(u"berlin"_s));
    EXPECT_EQ(server.received().size(), 4) << "600 seconds is stale";
    EXPECT_EQ(log->count(), 4);
}

TEST_F(WeatherForecast, FailuresAreLoggedAndNothingIsKept) {
    struct Case {
        const char* name;
        QString geocoding;
        QByteArray forecast;
        int status;
        QString line;  // after "Wetter: Atlantis"; empty for none
    };
    // A failed request or an unreadable answer adds a line that starts with "Fehler: ". An answer
    // that is valid JSON but lacks the daily block, or has a null among the maximum temperatures,
    // gives no forecast and adds no line. One null is enough to lose all the days, not just its
    // own.
    const Case cases[] = {
        {"no place found", u"geocoding-nothing.json"_s, {}, 200, u"Fehler: Ort nicht gefunden (Atlantis)"_s},
        {"server error", u"geocoding-berlin.json"_s, FixtureServer::fixtureFile(u"weather/forecast-error.json"_s), 500,
         u"Fehler: "_s},
        {"not JSON", u"geocoding-berlin.json"_s, "<html>Wartung</html>", 200, u"Fehler: "_s},
        {"a null maximum temperature", u"geocoding-berlin.json"_s,
         forecastWith(u"daily"_s, u"temperature_2m_max"_s, QJsonArray{6.8, QJsonValue::Null, 7.2, 2.5}), 200, {}},
        {"no daily block", u"geocoding-berlin.json"_s, withoutBlock(u"daily"_s), 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture clears the memory once for the whole test, so each case has to do it again,
        // with a server and log of its own.
        WeatherTool::forgetForecastsForTesting();
        FixtureServer failing;
        failing.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/"_s + c.geocoding)});
        failing.addRoute({.path = u"/v1/forecast"_s, .status = c.status, .body = c.forecast});
        auto failures = std::make_shared<ResearchLog>();
        const auto ask = [&] {
            return TestTasks::wait(WeatherTool::forecast(u"Atlantis"_s, failures, loopbackWebServices(failing),
                                                         [this] { return now; }));
        };

        EXPECT_EQ(ask(), std::nullopt);
        const QStringList lines = failures->entries();
        // Stops the test on a wrong count, because the checks below read lines by index.
        ASSERT_EQ(lines.size(), c.line.isEmpty() ? 1 : 2) << lines.join(u" | "_s).toStdString();
        EXPECT_EQ(lines[0], u"Wetter: Atlantis"_s);
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(lines[1].startsWith(c.line)) << lines[1].toStdString();
            EXPECT_GT(lines[1].size(), 7) << "a description follows";
        }
        if (c.status == 500)
            EXPECT_TRUE(lines[1].contains(u"500"_s)) << lines[1].toStdString();
        ask();
        // The same lines are written a second time, which a remembered result wouldn't do.
        EXPECT_EQ(failures->count(), 2 * lines.size()) << "a failure is not kept";
    }
}

TEST_F(WeatherForecast, AnUnreachableServiceIsATransportFailure) {
    WebServices services = loopbackWebServices(server);
    // Only the place search is made unreachable, so the request fails before it has coordinates to
    // ask a forecast for.
    services.weatherGeocodingHost = closedOrigin();
    EXPECT_EQ(TestTasks::wait(WeatherTool::forecast(u"Berlin"_s, log, services, [this] { return now; })), std::nullopt);
    ASSERT_EQ(log->count(), 2);
    EXPECT_TRUE(log->entries()[1].startsWith(u"Fehler: "_s));
}

TEST_F(WeatherForecast, OptionalSeriesMayBeMissingOrShort) {
    struct Case {
        const char* name;
        QByteArray forecast;
        qsizetype days;
        qsizetype hours;
        std::optional<double> firstDirection;
    };
    // Gaps cost as little as possible for the days: without hours all 4 remain, three rain values
    // for four days leave 3, and an unreadable date drops its own day. The hours are stricter, as
    // one null code empties the whole list. Missing directions leave the days in place with
    // windDeg empty.
    const Case cases[] = {
        {"no hourly block", withoutBlock(u"hourly"_s), 4, 0, 190},
        {"hourly codes with a null", forecastWith(u"hourly"_s, u"weather_code"_s, QJsonArray{0, QJsonValue::Null}), 4, 0,
         190},
        {"rain one day short", forecastWith(u"daily"_s, u"precipitation_sum"_s, QJsonArray{0.0, 2.46, 0.5}), 3, 49, 190},
        {"no wind directions", forecastWith(u"daily"_s, u"wind_direction_10m_dominant"_s, QJsonValue::Undefined), 4, 49,
         std::nullopt},
        {"an unreadable date", forecastWith(u"daily"_s, u"time"_s,
                                            QJsonArray{u"2025-12-13"_s, u"13.12.2025"_s, u"2025-12-15"_s, u"2025-12-16"_s}),
         3, 49, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonDocument answer = QJsonDocument::fromJson(c.forecast);
        const auto days = OpenMeteo::days(answer, now);
        ASSERT_TRUE(days);
        EXPECT_EQ(days->size(), c.days);
        // Missing hours are an empty list, while days() returns an optional that has to be checked
        // first.
        EXPECT_EQ(OpenMeteo::hours(answer, now).size(), c.hours);
        EXPECT_EQ(days->first().windDeg, c.firstDirection);
    }
}

TEST_F(WeatherForecast, TheHourWindowTakesTheHourBeforeAndStopsBeforeFortyEightHours) {
    const QJsonDocument answer = QJsonDocument::fromJson(FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s));
    // Seen from 01:00 the window has both limits on a full hour. 00:00 is exactly one hour before
    // and is included; 01:00 two days later is exactly 48 hours after and is not, so the last hour
    // is 00:00.
    const QList<WeatherTool::Hour> hours = OpenMeteo::hours(answer, at(13, 1));
    ASSERT_FALSE(hours.isEmpty());
    EXPECT_EQ(hours.first().date, at(13, 0)) << "exactly one hour before";
    EXPECT_EQ(hours.last().date, at(15, 0)) << "exactly 48 hours after is left out";
    EXPECT_EQ(hours.size(), 49);
}

TEST(OpenMeteoNumbers, CoordinatesAndAmountsAreTheShortestDecimalWithAFraction) {
    // The text has just enough digits to read back as the same double, hence the 17 digits for 0.1
    // + 0.2. Whole numbers still get ".0".
    const std::pair<double, QString> cases[] = {
        {52.52437, u"52.52437"_s}, {52.0, u"52.0"_s}, {0.0, u"0.0"_s}, {-71.18508, u"-71.18508"_s},
        {2.4, u"2.4"_s},           {12.0, u"12.0"_s}, {0.1 + 0.2, u"0.30000000000000004"_s},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(OpenMeteo::shortestDecimal(value), text);
}

TEST(OpenMeteoHit, TheLabelHoldsWhatTheHitHas) {
    const auto hitOf = [](const char* json) { return OpenMeteo::firstHit(QJsonDocument::fromJson(json)); };
    EXPECT_EQ(hitOf(R"({"results":[{"name":"Lund","latitude":55.7,"longitude":13.2}]})"),
              (OpenMeteo::Hit{55.7, 13.2, u"Lund"_s}));
    // A missing name and a country that isn't text leave the label empty but keep the hit.
    // Coordinates have to be numbers: the string "55.7" in the next case means no hit.
    EXPECT_EQ(hitOf(R"({"results":[{"latitude":55.7,"longitude":13.2,"country":7}]})"), (OpenMeteo::Hit{55.7, 13.2, {}}));
    EXPECT_EQ(hitOf(R"({"results":[{"name":"Lund","latitude":"55.7","longitude":13.2}]})"), std::nullopt);
    EXPECT_EQ(hitOf(R"({"results":[]})"), std::nullopt);
    EXPECT_EQ(hitOf(R"([{"name":"Lund","latitude":55.7,"longitude":13.2}])"), std::nullopt);
}

TEST_F(WeatherForecast, APlaceIsKnownWhenThePlaceSearchFindsItAndTheForecastAsksNoMore) {
    const auto knows = [this](const QString& place, const WebServices& services) {
        return TestTasks::wait(WeatherTool::knowsPlace(place, services, [this] { return now; }));
    };
    FixtureServer empty;
    empty.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-nothing.json"_s)});
    EXPECT_FALSE(knows(u"Erwachsene"_s, loopbackWebServices(empty)));
    WebServices refused = loopbackWebServices(empty);
    refused.weatherGeocodingHost = closedOrigin();
    EXPECT_FALSE(knows(u"Berlin"_s, refused)) << "a failed search knows no place";
    EXPECT_TRUE(log->entries().isEmpty());

    serveBerlin();
    // The refused search above doesn't stop the same name from being found here. The forecast then
    // reuses the place, as a second search would bring the count to three.
    EXPECT_TRUE(knows(u"Berlin"_s, loopbackWebServices(server)));
    EXPECT_TRUE(forecast(u"Berlin"_s));
    EXPECT_EQ(server.received().size(), 2) << "one place search, one forecast";
}
