/*
 * Checks the search for places near a position, from the user's message to the written answer.
 * query takes a category out of the message, search asks an Overpass service for it and turns the
 * elements into hits sorted by distance, and answer writes those hits in the language of the
 * interface. The search tests replace the web services with a local FixtureServer and also read
 * the ResearchLog, since the log is where a failed search differs from one that was answered.
 */
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "tools/web/PlacesTool.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const GeoCoordinate lund{55.7047, 13.191};

// Wraps the elements in the outer object of an Overpass answer, so a test only has to write the
// places it is about.
QByteArray overpassAnswer(const QString& elements) {
    return (uR"({"version": 0.6, "elements": [)"_s + elements + u"]}"_s).toUtf8();
}

}

TEST(PlacesToolQuery, ACategoryCountsOnlyWithAProximityPhrase) {
    // The category comes back in lower case and without the plural of "ATMs", but "Apotheken" is
    // not recognised. The proximity word need not belong to the category: "der nächste Termin beim
    // Arzt" still gives "arzt". A category alone, as in "Ich suche ein Café.", gives nothing.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Gibt es ein Café in der Nähe?"_s, u"café"_s},
        {u"Is there a cafe nearby?"_s, u"cafe"_s},
        {u"Where is the nearest gas station?"_s, u"gas station"_s},
        {u"Any ATMs near me?"_s, u"atm"_s},
        {u"Apotheken in der Nähe"_s, std::nullopt},
        {u"Wann ist der nächste Termin beim Arzt?"_s, u"arzt"_s},
        {u"bankomat i närheten"_s, u"bankomat"_s},
        {u"närmaste bensinmack"_s, u"bensinmack"_s},
        {u"Where is the nearest post office?"_s, u"post"_s},
        {u"Was gibt es hier in der Gegend?"_s, std::nullopt},
        {u"Ich suche ein Café."_s, std::nullopt},
    };
    for (const auto& [message, category] : cases)
        EXPECT_EQ(PlacesTool::query(message), category) << message.toStdString();
}

class PlacesToolSearch : public ::testing::Test {
protected:
    QList<PlacesTool::Hit> search(const QString& query) {
        // The log is shared with the search, so a test can read the entries after the call has
        // returned.
        return TestTasks::wait(PlacesTool::search(query, lund, log, loopbackWebServices(server)));
    }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

TEST_F(PlacesToolSearch, KeepsTheFiveNearestWithinReachAndCountsAllWithinReach) {
    server.addRoute({.path = u"/api/interpreter"_s, .body = FixtureServer::fixtureFile(u"maps/overpass-cafes-lund.json"_s)});

    const QList<PlacesTool::Hit> hits = search(u"café"_s);

    QStringList names;
    for (const PlacesTool::Hit& hit : hits)
        names.append(hit.name);
    // The two cafés in one house keep the answer's order; the one in Höör is too far.
    EXPECT_EQ(names, (QStringList{u"Café Ariman"_s, u"Espresso House"_s, u"Lundagård Kafé"_s, u"Glassbaren"_s,
                                  u"Mormors Bageri"_s}));
    // The log counts the places within reach before the list is cut to five, hence 6 here against
    // five names.
    EXPECT_EQ(log->entries(), (QStringList{u"Ortssuche: café"_s, u"Abgerufen: OpenStreetMap (6 Treffer)"_s}));
    EXPECT_EQ(hits[0].address, u"Kungsgatan 2, 223 50 Lund"_s);
    // From the search position, 0.0011° of latitude is about 0.122 km and 0.0022° of longitude at
    // this latitude about 0.138 km, together 0.184 km.
    EXPECT_NEAR(hits[0].km, 0.184, 0.001);
    EXPECT_EQ(hits[0].url.toString(), u"https://www.openstreetmap.org/?mlat=55.7058&mlon=13.1932#map=18/55.7058/13.1932"_s);
}

TEST_F(PlacesToolSearch, AFailedSearchLogsOnlyTheSearch) {
    // The first case has a usable body under a failing status, the second a good status with a
    // body that reports a timeout. Both must give no hits and no "Abgerufen" line.
    const std::pair<int, QString> failures[] = {
        {500, u"maps/overpass-cafes-lund.json"_s},
        {200, u"maps/overpass-timed-out.json"_s},
    };
    for (const auto& [status, body] : failures) {
        FixtureServer failing;
        failing.addRoute({.path = u"/api/interpreter"_s, .status = status, .body = FixtureServer::fixtureFile(body)});
        // The entries are compared as a whole, so each case needs its own log.
        log = std::make_shared<ResearchLog>();

        EXPECT_TRUE(TestTasks::wait(PlacesTool::search(u"cafe"_s, lund, log, loopbackWebServices(failing))).isEmpty());
        EXPECT_EQ(log->entries(), QStringList{u"Ortssuche: cafe"_s}) << body.toStdString();
    }
}

TEST_F(PlacesToolSearch, ReachEndsAtSixtyKilometresAndANamelessPlaceTakesTheQuery) {
    // 0.5388° of latitude is 59.91 km, 0.5396° is 60.0 km.
    server.addRoute({.path = u"/api/interpreter"_s,
                     .body = overpassAnswer(uR"({"type": "node", "lat": 56.2435, "lon": 13.191, "tags": {"name": "Höör"}},
                                               {"type": "node", "lat": 56.2443, "lon": 13.191, "tags": {"name": "Far"}},
                                               {"type": "node", "lat": 55.7047, "lon": 13.0, "tags": {}})"_s)});

    const QList<PlacesTool::Hit> hits = search(u"hotel"_s);

    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].name, u"hotel"_s);
    // The coordinate keeps its decimal place in the link: 13.0 is not shortened to 13.
    EXPECT_EQ(hits[0].url.query(), u"mlat=55.7047&mlon=13.0"_s);
    EXPECT_EQ(hits[1].name, u"Höör"_s);
    EXPECT_NEAR(hits[1].km, 59.91, 0.01);
    EXPECT_EQ(log->entries().last(), u"Abgerufen: OpenStreetMap (2 Treffer)"_s);
}

TEST(PlacesToolAnswer, ListsTheHitsUnderTheHeadingInTheInterfacesLanguage) {
    // The second hit has no address, so its line goes from the distance straight to the link
    // without a comma. Its 12.25 lies exactly between two tenths and is written as 12.2, and 0.184
    // becomes 0.2.
    const QList<PlacesTool::Hit> hits{
        {u"Café Ariman"_s, 0.184, u"Kungsgatan 2, Lund"_s, QUrl(u"https://map.example.org/?mlat=55.7058&mlon=13.1932"_s)},
        {u"café"_s, 12.25, std::nullopt, QUrl(u"https://map.example.org/?mlat=55.8&mlon=13.0"_s)},
    };
    // Shared by German and Swedish, which both write a decimal comma; English needs its own lines
    // with a point.
    const QString bullets_de =
        u"• **Café Ariman** – 0,2 km, Kungsgatan 2, Lund [Café Ariman](https://map.example.org/?mlat=55.7058&mlon=13.1932)\n"
        u"• **café** – 12,2 km [café](https://map.example.org/?mlat=55.8&mlon=13.0)"_s;
    struct Case {
        Lang lang;
        bool wantsOpen;
        QString expected;
    };
    const Case cases[] = {
        {Lang::de, false, u"In der Nähe von Lund:\n\n"_s + bullets_de},
        {Lang::de, true,
         u"In der Nähe von Lund:\n\n"_s + bullets_de +
             u"\n\nOb gerade geöffnet ist, kann ich nicht prüfen. Die Öffnungszeiten stehen oft in OpenStreetMap."_s},
        {Lang::en, true,
         u"Near Lund:\n\n• **Café Ariman** – 0.2 km, Kungsgatan 2, Lund [Café Ariman](https://map.example.org/?mlat=55.7058&mlon=13.1932)\n"
         u"• **café** – 12.2 km [café](https://map.example.org/?mlat=55.8&mlon=13.0)\n\n"
         u"I can't check whether they're open right now. Opening hours are often in OpenStreetMap."_s},
        {Lang::sv, false, u"Nära Lund:\n\n"_s + bullets_de},
    };
    for (const Case& c : cases) {
        // answer has no language parameter, so the language must be set before the call.
        UiLanguage language(c.lang);
        EXPECT_EQ(PlacesTool::answer(hits, u"café"_s, u"Lund"_s, c.wantsOpen), c.expected);
    }
}

TEST(PlacesToolAnswer, NothingFoundIsOneSentenceEvenWhenOpeningHoursWereAsked) {
    const std::pair<Lang, QString> cases[] = {
        {Lang::de, u"Ich habe in der Nähe von Lund nichts zu „Apotheke“ gefunden."_s},
        {Lang::en, u"I couldn't find anything for “Apotheke” near Lund."_s},
        {Lang::sv, u"Jag hittade inget för ”Apotheke” nära Lund."_s},
    };
    for (const auto& [lang, expected] : cases) {
        UiLanguage language(lang);
        // The last argument asks for opening hours, yet their note is left out when there are no
        // hits. The search word keeps its spelling, while the quotation marks follow the language.
        EXPECT_EQ(PlacesTool::answer({}, u"Apotheke"_s, u"Lund"_s, true), expected);
    }
}
