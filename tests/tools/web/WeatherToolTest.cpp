/*
 * Checks the weather tool as the model calls it: whether a place is accepted, what text comes back
 * and what is logged. A place counts if it appears in the user's message, held by Grounding, or is
 * where the user was located; otherwise the tool refuses before it sends a request. An accepted
 * place is fetched from the fixture server and turned into plain text lines. The message, the
 * location service and the remembered forecasts are shared by the whole process, so the fixture
 * sets them before each test.
 */
#include "tools/web/WeatherTool.h"
#include "FakeLocation.h"
#include "engine/Grounding.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString refusal = u"Der Nutzer hat keinen Ort genannt, und im Kontext steht keiner. Frage den Nutzer, für welchen "
                        u"Ort er das Wetter möchte."_s;

QDateTime saturdayAfternoon() {
    return QDateTime(QDate(2025, 12, 13), QTime(15, 30), QTimeZone("Europe/Berlin"));
}

// The shared location service, having found the user in Lund.
void placeUserInLund() {
    auto manager = std::make_unique<FakeLocationManager>();
    // The manager moves into the service on the next line, so this pointer is kept to deliver a
    // position later; it is valid while the service lives.
    FakeLocationManager* fake = manager.get();
    auto service = std::make_unique<LocationService>(std::move(manager),
                                                     std::make_unique<FakeGeocoder>(QList{MapItem{u"Lund"_s, {}}}));
    // The timer fires only once wait() runs the event loop, so the position arrives after
    // current() has started waiting for it.
    QTimer::singleShot(0, [fake] { fake->deliver({{55.7047, 13.191}}); });
    LocationService::setEnabled(true);
    TestTasks::wait(service->current());
    // The service is shared only after it has found Lund, so the tests don't have to wait for a
    // position.
    LocationService::replaceSharedForTesting(std::move(service));
}

class WeatherToolCall : public ::testing::Test {
protected:
    WeatherToolCall() {
        WeatherTool::forgetForecastsForTesting();
        server.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-berlin.json"_s)});
        server.addRoute({.path = u"/v1/forecast"_s, .body = FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s)});
        Grounding::shared().setText(u"Wie wird das Wetter in München und Malmö?"_s);
        placeUserInLund();
    }
    // Clears the message, as it would otherwise still name places for tests that run later.
    ~WeatherToolCall() override { Grounding::shared().setText({}); }

    QString call(const QString& place) {
        // The function is passed as the clock and keeps "today" at the fixture's first day. The
        // tool is local, but wait() returns only when the call is finished.
        WeatherTool tool(log, loopbackWebServices(server), &saturdayAfternoon);
        return TestTasks::wait(tool.call({{u"ort"_s, place}}));
    }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

// Amounts appear here as the service gave them, with a point and unrounded: 2.46, where an answer
// to the user says "2,5". Temperatures are rounded, so -2.5 and 2.5 become -3 and 3.
const QString berlinWeek = u"Wetter für Berlin, Deutschland:\n"
                           u"Samstag, 13. Dezember: sonnig, 2 bis 7 °C, Niederschlag 0.0 mm\n"
                           u"Sonntag, 14. Dezember: Regen, 3 bis 6 °C, Niederschlag 2.46 mm\n"
                           u"Montag, 15. Dezember: bedeckt, 1 bis 7 °C, Niederschlag 0.5 mm\n"
                           u"Dienstag, 16. Dezember: Schnee, -3 bis 3 °C, Niederschlag 12.0 mm\n"_s;

}

TEST_F(WeatherToolCall, APlaceTheUserNamedIsFetched) {
    // Case and accents don't matter, and what follows a comma or stands in brackets is ignored:
    // neither Schweden nor Skåne is in the message. Lund isn't either; it is accepted as the
    // user's location.
    for (const QString& place : {u"münchen"_s, u"MUNCHEN"_s, u"Malmö, Schweden"_s, u"Malmo (Skåne)"_s, u"Lund"_s}) {
        SCOPED_TRACE(place.toStdString());
        // A remembered forecast would write no log lines, and the comparison of the log below
        // would fail.
        WeatherTool::forgetForecastsForTesting();
        log->clear();
        // The fixture server knows one place: every search finds Berlin.
        EXPECT_EQ(call(place), berlinWeek);
        EXPECT_EQ(log->entries(), (QStringList{u"Wetter: "_s + place, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
    }
}

TEST_F(WeatherToolCall, AnInventedPlaceIsRefusedWithoutARequest) {
    // Besides a city the user didn't name, blank input is refused, and so is ", Bayern", which has
    // nothing before its comma.
    for (const QString& place : {u"Hamburg"_s, u"   "_s, u""_s, u", Bayern"_s}) {
        SCOPED_TRACE(place.toStdString());
        log->clear();
        EXPECT_EQ(call(place), refusal);
        EXPECT_EQ(log->entries(), QStringList{u"Wetter: kein Ort genannt (Modell riet \""_s + place + u"\")"_s});
    }
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(WeatherToolCall, NoForecastIsSaidWithThePlaceAsGiven) {
    FixtureServer empty;
    empty.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-nothing.json"_s)});
    // Malmö is in the message and passes the first check, so this failure comes from the place
    // search.
    WeatherTool tool(log, loopbackWebServices(empty), &saturdayAfternoon);
    EXPECT_EQ(TestTasks::wait(tool.call({{u"ort"_s, u"Malmö"_s}})), u"Keine Wetterdaten für Malmö."_s);
    EXPECT_EQ(log->entries(), (QStringList{u"Wetter: Malmö"_s, u"Fehler: Ort nicht gefunden (Malmö)"_s}));
}

TEST(WeatherToolText, AtMostSevenDaysUnderTheLabel) {
    WeatherTool::Forecast twoWeeks{.place = u"Lund, Schweden"_s};
    for (int i = 0; i < 14; ++i)
        twoWeeks.days.append({.date = QDate(2025, 12, 14 + i).startOfDay(QTimeZone("Europe/Stockholm")), .code = 3,
                              .tmin = -1, .tmax = 2, .rain = 0});
    const QString text = WeatherTool::forecastText(twoWeeks, u"lund"_s);
    // One line for the heading and seven for the days, although the forecast has 14; the 20th is
    // the last one shown.
    EXPECT_EQ(text.count(u'\n'), 8);
    EXPECT_TRUE(text.startsWith(u"Wetter für Lund, Schweden:\nSonntag, 14. Dezember: bedeckt, -1 bis 2 °C, "
                                u"Niederschlag 0.0 mm\n"_s));
    EXPECT_TRUE(text.endsWith(u"Samstag, 20. Dezember: bedeckt, -1 bis 2 °C, Niederschlag 0.0 mm\n"_s));

    // The heading uses the forecast's own label even if it is empty, and never the "x" passed in.
    // Only without a forecast does the given name appear, with its spaces untouched.
    EXPECT_EQ(WeatherTool::forecastText(WeatherTool::Forecast{}, u"x"_s), u"Wetter für :\n"_s);
    EXPECT_EQ(WeatherTool::forecastText(std::nullopt, u" Lund "_s), u"Keine Wetterdaten für  Lund ."_s);
}

TEST(WeatherToolCodes, WordsAndEmojiOfTheCodes) {
    struct Case {
        qint64 code;
        QString de, en, sv;
        char32_t pictograph;
    };
    const Case cases[] = {
        {0, u"sonnig"_s, u"sunny"_s, u"soligt"_s, 0x2600},
        {1, u"überwiegend sonnig"_s, u"mostly sunny"_s, u"mestadels soligt"_s, 0x1F324},
        {2, u"teils bewölkt"_s, u"partly cloudy"_s, u"växlande molnighet"_s, 0x26C5},
        {3, u"bedeckt"_s, u"overcast"_s, u"mulet"_s, 0x2601},
        {48, u"Nebel"_s, u"fog"_s, u"dimma"_s, 0x1F32B},
        {57, u"Nieselregen"_s, u"drizzle"_s, u"duggregn"_s, 0x1F326},
        {61, u"Regen"_s, u"rain"_s, u"regn"_s, 0x1F327},
        {77, u"Schnee"_s, u"snow"_s, u"snö"_s, 0x1F328},
        {81, u"Regenschauer"_s, u"showers"_s, u"regnskurar"_s, 0x1F327},
        {86, u"Schneeschauer"_s, u"snow showers"_s, u"snöbyar"_s, 0x1F328},
        {96, u"Gewitter"_s, u"thunderstorm"_s, u"åska"_s, 0x26C8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WeatherTool::describe(c.code, Lang::de), c.de);
        EXPECT_EQ(WeatherTool::describe(c.code, Lang::en), c.en);
        EXPECT_EQ(WeatherTool::describe(c.code, Lang::sv), c.sv);
        // Compared as code points, since a pictograph above 0xFFFF takes two units in a QString.
        // Each icon is the pictograph plus 0xFE0F, which asks for the coloured emoji form.
        EXPECT_EQ(WeatherTool::icon(c.code).toUcs4(), (QList<uint>{uint(c.pictograph), 0xFE0F}));
    }
    // Codes between, above and below the known ones share one neutral word and icon, so an
    // unexpected code still gives readable text.
    for (qint64 other : {4, 50, 68, 83, 100, -1}) {
        EXPECT_EQ(WeatherTool::describe(other, Lang::de), u"wechselhaft"_s) << other;
        EXPECT_EQ(WeatherTool::describe(other, Lang::sv), u"växlande"_s) << other;
        EXPECT_EQ(WeatherTool::icon(other), u"🌥️"_s) << other;
    }
}

TEST(WeatherToolModel, IsTheToolWetterWithOnePlaceArgument) {
    const WeatherTool tool(std::make_shared<ResearchLog>());
    EXPECT_EQ(tool.name(), u"wetter"_s);
    EXPECT_EQ(tool.description(), u"Liefert die echte Wettervorhersage für einen Ort für heute und die nächsten Tage, "
                                  u"mit Datum, Temperaturen und Niederschlag."_s);
    const QJsonObject properties = tool.parameters().value(u"properties"_s).toObject();
    // "ort" is the key that the calls above pass the place under, so renaming it would break the
    // tool for the model as well.
    EXPECT_EQ(properties.keys(), QStringList{u"ort"_s});
    EXPECT_EQ(properties.value(u"ort"_s).toObject().value(u"description"_s).toString(),
              u"Name des Ortes, genau so, wie ihn der Nutzer genannt hat oder wie er im Kontext steht. Nie raten."_s);
}
