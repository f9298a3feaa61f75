/*
 * Checks car routes from the question to the written answer. isRouteQuestion decides whether a
 * message asks for a route, places reads start and destination by patterns, and extract gets them
 * from a language model, which a ScriptedModel stands in for. route looks up the start, then the
 * destination, then the drive between them, and writes each outcome to the ResearchLog. answer
 * turns the result into a sentence with a link. Web requests go to a local FixtureServer, so their
 * number shows how far a lookup got.
 */
#include "platform/lm/ScriptedModel.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "tools/web/RouteTool.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Places = RouteTool::Places;

// OSRM takes longitude before latitude, and the start comes first. Swapped numbers or swapped
// towns would ask for a path that is not served.
const QString lundToMalmo = u"/route/v1/driving/13.1929449,55.7029296;13.0001566,55.6052931"_s;

// Lund is found by its name; every other search finds Malmö.
void serveLundThenMalmo(FixtureServer& server) {
    server.addRoute({.path = u"/search"_s, .query = {{u"q"_s, u"Lund"_s}},
                     .body = FixtureServer::fixtureFile(u"maps/nominatim-search-lund.json"_s)});
    server.addRoute({.path = u"/search"_s, .body = FixtureServer::fixtureFile(u"maps/nominatim-search-malmo.json"_s)});
}

}

TEST(RouteToolRecognition, PhrasesAnywhereOrTheBareForm) {
    // A phrase counts anywhere in the message, even inside a word such as "Router". The bare form
    // has to fill the whole message and needs capitalised names: "Berlin to Hamburg?" passes,
    // while "berlin to hamburg" and "Berlin to Hamburg please" do not.
    const std::pair<QString, bool> cases[] = {
        {u"Wie lange fahre ich nach Hamburg?"_s, true},
        {u"Berlin to Hamburg?"_s, true},
        {u"Bad Tölz nach Ulm"_s, true},
        {u"Berlin to Hamburg please"_s, false},
        {u"Bad Tölz nach Frankfurt am Main"_s, false},
        {u"Mein Router ist kaputt"_s, true},
        {u"Hur långt är det till Lund?"_s, true},
        {u"berlin to hamburg"_s, false},
        {u"Was kostet ein Brot?"_s, false},
        // Driving asks for a route in a question or a request, not in a statement of plans.
        {u"Fahre ich besser über Kassel nach Hamburg?"_s, true},
        {u"Drive to Hamburg"_s, true},
        {u"Erst fahre ich nach Köln, dann nach Hamburg. Wie wird dort das Wetter?"_s, false},
        {u"Morgen fahren nach Kiel alle zusammen. Regnet es dort?"_s, false},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(RouteTool::isRouteQuestion(message), expected) << message.toStdString();
}

TEST(RouteToolRecognition, PlacesAreReadByTheFirstPatternThatFindsThem) {
    // Names are runs of capitalised words. "San Francisco" is therefore read whole, "Frankfurt am
    // Main" ends before the small "am", and "hamburg" is not found. A capital "Von" at the start
    // becomes part of the name, whereas the small "von" after "Fahrzeit" introduces it.
    const std::pair<QString, Places> cases[] = {
        {u"Wie lange fahre ich nach Hamburg?"_s, {std::nullopt, u"Hamburg"_s}},
        {u"Von Berlin nach Hamburg"_s, {u"Von Berlin"_s, u"Hamburg"_s}},
        {u"Fahrzeit von Berlin nach Hamburg"_s, {u"Berlin"_s, u"Hamburg"_s}},
        {u"Bad Tölz nach Frankfurt am Main"_s, {u"Bad Tölz"_s, u"Frankfurt"_s}},
        {u"How long from San Francisco to Los Angeles?"_s, {u"San Francisco"_s, u"Los Angeles"_s}},
        {u"Restid från Lund till Malmö"_s, {u"Lund"_s, u"Malmö"_s}},
        {u"Wie weit ist es nach hamburg?"_s, {}},
        {u"Wie weit ist der Mond?"_s, {}},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(RouteTool::places(message), expected) << message.toStdString();
}

TEST(RouteToolExtract, KeepsOnlyNamesTheTextMentions) {
    // The scripted model has to be installed before extract runs. It also records the calls that
    // are examined after the loop.
    const std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    const QString text = u"Ich will morgen nach Ulm.\nWie lange fahre ich da?"_s;
    struct Case {
        const char* name;
        std::function<void()> queue;
        Places expected;
    };
    // A name the model returns is trimmed and then kept only if the text mentions it. "Paris" is
    // dropped that way without losing "Ulm". A blank destination or a refusal by the model gives
    // empty places, not an error.
    const Case cases[] = {
        {"both named", [&] { model->queueStructured({{"ziel", " Ulm\n"}, {"start", ""}}); }, {std::nullopt, u"Ulm"_s}},
        {"an invented start", [&] { model->queueStructured({{"ziel", "Ulm"}, {"start", "Paris"}}); },
         {std::nullopt, u"Ulm"_s}},
        {"a blank destination", [&] { model->queueStructured({{"ziel", "   "}, {"start", ""}}); }, {}},
        {"a refusal", [&] { model->queueError(GenerationError::Kind::guardrailViolation); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply must be queued before the call that uses it; one reply per case keeps the
        // cases apart.
        c.queue();
        EXPECT_EQ(TestTasks::wait(RouteTool::extract(text)), c.expected);
    }
    // The calls of all cases add up in one model; the first is enough here because the text is the
    // same each time.
    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.instructions,
              u"Du liest aus Nachrichten Start und Ziel einer Fahrt heraus. Nur Ortsnamen, die im Text stehen."_s);
    EXPECT_EQ(call.prompt, text);
    EXPECT_TRUE(call.options.greedy);
    EXPECT_EQ(call.options.maximumResponseTokens, RouteTool::Ziel::maxRecordTokens);
    EXPECT_EQ(call.schema, RouteTool::Ziel::schema());
    // Both fields are required, so the model has to state a missing start as an empty string, as
    // the first case does.
    EXPECT_EQ(call.schema->value(u"required"_s).toArray(), (QJsonArray{u"ziel"_s, u"start"_s}));
}

class RouteToolRoute : public ::testing::Test {
protected:
    void serveTown(const QString& name, const QString& fixture) {
        // The route answers only a search for this name, so each town gets its own coordinates.
        server.addRoute({.path = u"/search"_s, .query = {{u"q"_s, name}},
                         .body = FixtureServer::fixtureFile(u"maps/"_s + fixture)});
    }

    std::optional<RouteTool::Route> route(const QString& from, const QString& to) {
        return TestTasks::wait(RouteTool::route(from, to, log, loopbackWebServices(server)));
    }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

TEST_F(RouteToolRoute, DrivesBetweenTheAddressesOfBothNames) {
    serveTown(u"Lund"_s, u"nominatim-search-lund.json"_s);
    serveTown(u"Malmö"_s, u"nominatim-search-malmo.json"_s);
    // This path is built from the coordinates in the two search answers, so it is reached only if
    // both lookups were read correctly.
    server.addRoute({.path = lundToMalmo, .body = FixtureServer::fixtureFile(u"maps/osrm-route-lund-malmo.json"_s)});

    const std::optional<RouteTool::Route> found = route(u"Lund"_s, u"Malmö"_s);

    ASSERT_TRUE(found);
    EXPECT_EQ(found->from, u"Lund"_s);
    EXPECT_EQ(found->to, u"Malmö"_s);
    // The distance stays unrounded in the route; rounding is left to answer.
    EXPECT_DOUBLE_EQ(found->km, 20.3456);
    EXPECT_EQ(found->minutes, 21);  // 20.575 minutes
    // The link carries the names rather than the coordinates, so they have to be percent-encoded:
    // "ö" becomes %C3%B6 in UTF-8.
    EXPECT_EQ(found->mapsURL.toString(QUrl::FullyEncoded),
              u"https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&from=Lund&to=Malm%C3%B6"_s);
    EXPECT_EQ(log->entries(), (QStringList{u"Route: Lund → Malmö"_s, u"Abgerufen: OpenStreetMap"_s}));
}

TEST_F(RouteToolRoute, TravelTimeIsRoundedToWholeMinutesHalvesUp) {
    // 89 s is 1.48 minutes and gives 1, 90 s is exactly 1.5 and gives 2. Cutting off would give 1
    // for 90, and rounding up would give 1 for 29.
    const std::pair<int, int> cases[] = {{89, 1}, {29, 0}, {90, 2}, {149, 2}};
    for (const auto& [seconds, minutes] : cases) {
        // Each duration is served under the same path, so each needs a server of its own.
        FixtureServer fresh;
        serveLundThenMalmo(fresh);
        fresh.addRoute({.path = lundToMalmo,
                        .body = QByteArray(R"({"code": "Ok", "routes": [{"distance": 1000, "duration": )") +
                                QByteArray::number(seconds) + "}]}"});

        const auto found = TestTasks::wait(RouteTool::route(u"Lund"_s, u"Malmö"_s, log, loopbackWebServices(fresh)));

        ASSERT_TRUE(found) << seconds;
        EXPECT_EQ(found->minutes, minutes) << seconds;
    }
}

TEST_F(RouteToolRoute, EveryFailureLeavesOneErrorLineInTheInterfacesLanguage) {
    struct Case {
        const char* name;
        Lang lang;
        std::function<void(FixtureServer&)> serve;
        QString error;
        // The number of requests the server has received by the end, which shows at which step the
        // lookup stopped.
        int requests;
    };
    // The lookups run one after the other and end at the first failure: one request for an unknown
    // start, two for an unknown destination, three when the route itself fails. The word "Fehler"
    // stays German in each language; only the text after it is translated.
    const Case cases[] = {
        {"an unknown start is the end", Lang::de, [](FixtureServer&) {}, u"Fehler: Ort nicht gefunden"_s, 1},
        {"an unknown destination", Lang::en,
         [](FixtureServer& s) {
             s.addRoute({.path = u"/search"_s, .query = {{u"q"_s, u"Lund"_s}},
                         .body = FixtureServer::fixtureFile(u"maps/nominatim-search-lund.json"_s)});
             // An empty list is a valid answer without a match, unlike the missing route in the
             // first case.
             s.addRoute({.path = u"/search"_s, .body = "[]"});
         },
         u"Fehler: place not found"_s, 2},
        {"a failing route service", Lang::sv,
         [](FixtureServer& s) {
             serveLundThenMalmo(s);
             s.addRoute({.path = lundToMalmo, .status = 500, .body = "{}"});
         },
         u"Fehler: ingen rutt hittades"_s, 3},
        {"no route between them", Lang::de,
         [](FixtureServer& s) {
             serveLundThenMalmo(s);
             // Here the service does answer, but without a route; the user sees the same kind of
             // message as after a status of 500.
             s.addRoute({.path = lundToMalmo, .body = FixtureServer::fixtureFile(u"maps/osrm-no-route.json"_s)});
         },
         u"Fehler: keine Route gefunden"_s, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLanguage language(c.lang);
        FixtureServer fresh;
        c.serve(fresh);
        // A new log per case, because the two expected lines are compared with the whole log.
        log = std::make_shared<ResearchLog>();

        EXPECT_EQ(TestTasks::wait(RouteTool::route(u"Lund"_s, u"Malmö"_s, log, loopbackWebServices(fresh))),
                  std::nullopt);
        EXPECT_EQ(log->entries(), (QStringList{u"Route: Lund → Malmö"_s, c.error}));
        EXPECT_EQ(fresh.received().size(), c.requests);
    }
}

TEST(RouteToolAnswer, DistanceAndTimeAreWrittenForTheInterfacesLanguage) {
    const QUrl link(u"https://map.example.org/directions?from=A&to=B"_s);
    struct Case {
        Lang lang;
        double km;
        int minutes;
        bool traffic;
        QString expected;
    };
    // Below ten kilometres one decimal is written, and this is decided before rounding: 9.96
    // becomes "10,0 km", while 12.34 becomes "12 km". Exact halves go to the even digit, so 3.25
    // gives 3.2 and 612.5 gives 612. From 60 minutes on, hours are split off: 125 is 2 hours and 5
    // minutes, and 60 keeps its "0 min". The traffic note stands between the sentence and the
    // link.
    const Case cases[] = {
        {Lang::de, 12.34, 59, false,
         u"Von Lund nach Malmö sind es mit dem Auto etwa **12 km**, die Fahrt dauert bei Abfahrt jetzt rund **59 min**."
         u"\n\n[Route in OpenStreetMap öffnen](https://map.example.org/directions?from=A&to=B)"_s},
        {Lang::de, 9.96, 125, true,
         u"Von Lund nach Malmö sind es mit dem Auto etwa **10,0 km**, die Fahrt dauert bei Abfahrt jetzt rund "
         u"**2 Std. 5 Min.**. Die Fahrzeit berücksichtigt keine aktuelle Verkehrslage; Staus, Unfälle und Baustellen "
         u"sind darin nicht enthalten.\n\n[Route in OpenStreetMap öffnen](https://map.example.org/directions?from=A&to=B)"_s},
        {Lang::en, 3.25, 60, true,
         u"From Lund to Malmö it is about **3.2 km** by car; leaving now, the drive takes around **1 h 0 min**. "
         u"The time does not include current traffic; congestion, accidents and roadworks are not part of it."
         u"\n\n[Open route in OpenStreetMap](https://map.example.org/directions?from=A&to=B)"_s},
        {Lang::sv, 612.5, 60, false,
         u"Från Lund till Malmö är det ungefär **612 km** med bil, och om du åker nu tar resan cirka **1 tim 0 min**."
         u"\n\n[Öppna rutten i OpenStreetMap](https://map.example.org/directions?from=A&to=B)"_s},
    };
    for (const Case& c : cases) {
        UiLanguage language(c.lang);
        const RouteTool::Route route{u"Lund"_s, u"Malmö"_s, c.km, c.minutes, link};
        EXPECT_EQ(RouteTool::answer(route, c.traffic), c.expected);
    }
}
