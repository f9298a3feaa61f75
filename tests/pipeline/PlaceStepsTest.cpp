/*
 * Drives chat turns about nearby places and driving times against map replies served on loopback.
 * The position comes from the device or from a remembered home town. Questions with a recognisable
 * place or route are answered from the map data without a model reply; otherwise the model fills
 * in a missing destination, supplies a search filter or answers itself. Scripted model replies are
 * used up in the order they are queued, so each test queues them in the order the turn asks.
 */
#include "TurnFixture.h"

#include "engine/Grounding.h"
#include "engine/SuchFilter.h"
#include "tools/web/FakeLocation.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Longitude stands before latitude, and the start before the destination: 13.19;55.70 is Lund,
// 13.00;55.61 is Malmö. The coordinates must match those in the two town fixtures, or the route
// request misses this path.
const QString lundToMalmo = u"/route/v1/driving/13.1929449,55.7029296;13.0001566,55.6052931"_s;

const QString noPlace = u"Ich weiß nicht, wo du bist. Erlaube den Standort in den Einstellungen oder sag mir deinen "
                        u"Wohnort („Merk dir dauerhaft: Ich wohne in …“)."_s;
const QString askForStart = u"Von wo fährst du los? Sag mir deinen Startort, dann berechne ich die Fahrzeit."_s;

// Places nearby, driving routes and the router's place search, against the loopback map services.
class PlaceStepsTest : public TurnFixture {
protected:
    // The location service, its switch and the grounding text are shared by the whole process.
    // Without this reset a test that places the user in Lund would hand that place to the tests
    // after it.
    ~PlaceStepsTest() override {
        LocationService::replaceSharedForTesting(nullptr);
        LocationService::setEnabled(false);
        Grounding::shared().setText({});
    }

    void serveCafes() {
        server.addRoute({.path = u"/api/interpreter"_s,
                         .body = FixtureServer::fixtureFile(u"maps/overpass-cafes-lund.json"_s)});
    }
    // The route is bound to the search term, so that two towns can be served side by side with
    // different replies on the same path.
    void serveTown(const QString& name, const QString& fixture) {
        server.addRoute({.path = u"/search"_s, .query = {{u"q"_s, name}},
                         .body = FixtureServer::fixtureFile(u"maps/"_s + fixture)});
    }
    // The status applies to the route alone. With 500 both towns are still found and just the
    // computation between them fails.
    void serveLundToMalmo(int status = 200) {
        serveTown(u"Lund"_s, u"nominatim-search-lund.json"_s);
        serveTown(u"Malmö"_s, u"nominatim-search-malmo.json"_s);
        server.addRoute({.path = lundToMalmo, .status = status,
                         .body = FixtureServer::fixtureFile(u"maps/osrm-route-lund-malmo.json"_s)});
    }
    // Puts the note into a new window and makes that window the chat's whole context, replacing an
    // earlier selection.
    void rememberHome(const QString& note) {
        chat.setContextIDs({window(u"Privat"_s, 500, {note}).id});
    }
};

// Sorted by distance from 0,2 to 0,8 km. The address is left out where there is none, and the list
// has five entries although the log line counts six hits. Lundagård Kafé and Glassbaren share
// their coordinates and so their distance.
const QString cafesNearLund =
    u"In der Nähe von Lund:\n\n"
    u"• **Café Ariman** – 0,2 km, Kungsgatan 2, 223 50 Lund [Café Ariman](https://www.openstreetmap.org/?mlat=55.7058&mlon=13.1932#map=18/55.7058/13.1932)\n"
    u"• **Espresso House** – 0,3 km, Stortorget [Espresso House](https://www.openstreetmap.org/?mlat=55.703&mlon=13.188#map=18/55.703/13.188)\n"
    u"• **Lundagård Kafé** – 0,6 km [Lundagård Kafé](https://www.openstreetmap.org/?mlat=55.7047&mlon=13.2#map=18/55.7047/13.2)\n"
    u"• **Glassbaren** – 0,6 km [Glassbaren](https://www.openstreetmap.org/?mlat=55.7047&mlon=13.2#map=18/55.7047/13.2)\n"
    u"• **Mormors Bageri** – 0,8 km [Mormors Bageri](https://www.openstreetmap.org/?mlat=55.71&mlon=13.2#map=18/55.71/13.2)"_s;
// Follows the list when the question, or the model's filter, asks for places that are open now.
const QString openingHoursNote =
    u"\n\nOb gerade geöffnet ist, kann ich nicht prüfen. Die Öffnungszeiten stehen oft in OpenStreetMap."_s;

}

TEST_F(PlaceStepsTest, PlacesNearTheDeviceAreTheAnswerWithoutTheModel) {
    placeUserInLund();
    serveCafes();

    const QStringList shown = workingTextsDuring(u"Gibt es ein Café in der Nähe, das jetzt geöffnet hat?"_s);

    EXPECT_EQ(shown, (QStringList{u"Suche in OpenStreetMap …"_s, cafesNearLund + openingHoursNote}));
    EXPECT_EQ(last().text, cafesNearLund + openingHoursNote);
    // The search word is logged in lower case here, as taken from the message. A term from the
    // model's filter keeps its capital, as in the router test further down.
    EXPECT_EQ(last().tools, (QStringList{u"Standort: Lund"_s, u"Ortssuche: café"_s,
                                         u"Abgerufen: OpenStreetMap (6 Treffer)"_s}));
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
    EXPECT_TRUE(memoryUpdates.isEmpty());
    EXPECT_FALSE(modelAnswered());
}

TEST_F(PlaceStepsTest, AHomeTownIsSearchedAroundWhenTheMapKnowsIt) {
    struct Case {
        const char* name;
        QString town;
        QString answerStart;
        // A place answer leaves the memory alone, while the reply that no place is known still
        // lets the turn update it once.
        int memoryUpdates;
    };
    const Case cases[] = {
        // Around the town's centre on the map, where Espresso House is nearest.
        {"a town the map finds", u"Lund"_s, u"In der Nähe von Lund:\n\n• **Espresso House**"_s, 0},
        {"a town the map does not find", u"Atlantis"_s, noPlace, 1},
        {"no town at all", QString(), noPlace, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        serveCafes();
        serveTown(u"Lund"_s, u"nominatim-search-lund.json"_s);
        // Has no query condition, so it takes the searches that the Lund route does not match.
        // Atlantis therefore gets an empty result list instead of a failed request.
        server.addRoute({.path = u"/search"_s, .body = "[]"});
        if (!c.town.isEmpty())
            rememberHome(u"Der Nutzer wohnt in "_s + c.town + u"."_s);

        send(u"Cafe in der Nähe?"_s);

        EXPECT_TRUE(last().text.startsWith(c.answerStart)) << last().text.toStdString();
        // A town read from a note is not the device's position, so the log must not show it as
        // one.
        EXPECT_FALSE(last().tools.contains(u"Standort: "_s + c.town));
        EXPECT_EQ(memoryUpdates.size(), c.memoryUpdates);
        EXPECT_FALSE(modelAnswered());
    }
}

TEST_F(PlaceStepsTest, AFailedMapSearchSaysNothingWasFound) {
    placeUserInLund();
    server.addRoute({.path = u"/api/interpreter"_s, .status = 500, .body = "{}"});

    send(u"Apotheke in der Nähe, ist sie offen?"_s);

    // A server error reads the same as a search without hits. The log has no "Abgerufen" line
    // then, and the sentence on opening hours is missing although the question asked for them.
    EXPECT_EQ(last().text, u"Ich habe in der Nähe von Lund nichts zu „apotheke“ gefunden."_s);
    EXPECT_EQ(last().tools, (QStringList{u"Standort: Lund"_s, u"Ortssuche: apotheke"_s}));
}

TEST_F(PlaceStepsTest, ARouteBetweenNamedPlacesIsTheAnswer) {
    serveLundToMalmo();

    const QStringList shown = workingTextsDuring(u"Fahrzeit von Lund nach Malmö, gibt es Stau?"_s);

    // The place names go into the link percent-encoded, so the ö of Malmö becomes %C3%B6. The
    // question about traffic jams is met by the sentence that the time ignores them.
    const QString expected =
        u"Von Lund nach Malmö sind es mit dem Auto etwa **20 km**, die Fahrt dauert bei Abfahrt jetzt rund **21 min**. "
        u"Die Fahrzeit berücksichtigt keine aktuelle Verkehrslage; Staus, Unfälle und Baustellen sind darin nicht "
        u"enthalten.\n\n[Route in OpenStreetMap öffnen]"
        u"(https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&from=Lund&to=Malm%C3%B6)"_s;
    EXPECT_EQ(shown, (QStringList{u"Berechne die Route …"_s, expected}));
    EXPECT_EQ(last().tools, (QStringList{u"Route: Lund → Malmö"_s, u"Abgerufen: OpenStreetMap"_s}));
    EXPECT_TRUE(memoryUpdates.isEmpty());
    // Stricter than asking whether the model answered: both places are read from the message
    // itself, without a model call to extract them.
    EXPECT_TRUE(model->calls().isEmpty());
}

TEST_F(PlaceStepsTest, TheStartIsTheDevicesPlaceOrTheUserIsAskedForIt) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        QString answer;
    };
    // The last case gives the same town twice in different case. "Malmö" and "MALMÖ" count as one
    // place, so the turn is left without a usable start and asks for it, even though a route
    // between two towns is being served.
    const Case cases[] = {
        {"the device's place", [] { placeUserInLund(); }, u"Wie lange fahre ich nach Malmö?"_s,
         u"Von Lund nach Malmö sind es mit dem Auto etwa **20 km**"_s},
        {"no place known", [] {}, u"Wie lange fahre ich nach Malmö?"_s, askForStart},
        {"the start is the destination", [] {}, u"Fahrzeit von Malmö nach MALMÖ"_s, askForStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // The first case places the device in Lund. Switching the location off before each case
        // keeps that position from answering the ones that expect to be asked for a start.
        LocationService::setEnabled(false);
        c.arrange();
        serveLundToMalmo();

        send(c.text);

        EXPECT_TRUE(last().text.startsWith(c.answer)) << last().text.toStdString();
        EXPECT_TRUE(memoryUpdates.isEmpty());
        EXPECT_FALSE(modelAnswered());
    }
}

TEST_F(PlaceStepsTest, ARouteThatCannotBeComputedNamesBothPlacesAsRead) {
    serveLundToMalmo(500);

    send(u"Wie weit ist es von Lund nach Malmö?"_s);

    EXPECT_EQ(last().text, u"Ich konnte keine Route von Lund nach Malmö berechnen."_s);
    EXPECT_EQ(last().tools, (QStringList{u"Route: Lund → Malmö"_s, u"Fehler: keine Route gefunden"_s}));
    // Naming the failure still counts as a finished answer of the place step, so no memory update
    // follows, just as after a route that worked.
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

TEST_F(PlaceStepsTest, TheModelReadsAMissingDestinationFromTheLastThreeMessages) {
    routeAs(Art::antwort);
    model->queueReply(u"Schöne Idee."_s);
    // The first turn mentions Malmö only as an idea and is answered by the model. It puts the
    // destination into the history that the second question lacks.
    send(u"Ich überlege, nach Malmö zu fahren."_s);
    serveLundToMalmo();
    // Answers the extraction request of the second turn. It must be queued after the first turn,
    // which would otherwise take it for its own.
    model->queueStructured({{"ziel", "Malmö"}, {"start", "Lund"}});

    send(u"Wie lange dauert die Fahrzeit ab Lund?"_s);

    EXPECT_TRUE(last().text.startsWith(u"Von Lund nach Malmö sind es mit dem Auto etwa **20 km**"_s));
    // The user's two messages are joined by a line break. The model's "Schöne Idee." stood between
    // them and is left out of the prompt.
    EXPECT_EQ(model->calls().last().prompt,
              u"Ich überlege, nach Malmö zu fahren.\nWie lange dauert die Fahrzeit ab Lund?"_s);
    EXPECT_EQ(model->pendingCount(), 0);
}

TEST_F(PlaceStepsTest, WithoutADestinationTheModelAnswers) {
    placeUserInLund();
    // The question names Mars, but the extraction returns "Mond", a word the user did not write.
    // No route may come of it, and the turn goes on to the routing and the queued reply.
    model->queueStructured({{"ziel", "Mond"}, {"start", ""}});
    routeAs(Art::antwort);
    model->queueReply(u"Etwa 384.400 km."_s);

    const QStringList shown = workingTextsDuring(u"Wie weit ist es bis zum Mars?"_s);

    EXPECT_EQ(shown, QStringList{u"Berechne die Route …"_s});
    EXPECT_EQ(last().text, u"Etwa 384.400 km."_s);
    // The device's place had been looked up before the route was given up, so its line stays in
    // the log. There is no route line, because no pair of places was settled.
    EXPECT_EQ(last().tools, QStringList{u"Standort: Lund"_s});
    EXPECT_EQ(memoryUpdates.size(), 1);
}

TEST_F(PlaceStepsTest, TheRoutersPlaceSearchAnswersFromTheFilter) {
    placeUserInLund();
    serveCafes();
    routeAs(Art::suchfilter);
    // The message does not mention opening hours. The true in the filter is what brings the
    // sentence about them into the expected answer.
    model->queueStructured(SuchFilter{u"Café"_s, 2, true}.toJson());

    const QStringList shown = workingTextsDuring(u"Wo bekomme ich hier einen guten Kaffee?"_s);

    const QString expected = cafesNearLund + openingHoursNote;
    EXPECT_EQ(shown, (QStringList{u"Suchfilter …"_s, expected}));
    EXPECT_EQ(last().tools, (QStringList{u"Standort: Lund"_s, u"Ortssuche: Café"_s,
                                         u"Abgerufen: OpenStreetMap (6 Treffer)"_s}));
    EXPECT_EQ(chat.lastRoutedArt(), Art::suchfilter);
    // The filter request is the last call, because the answer is built from the map reply and
    // needs no further text from the model.
    const ScriptedCall filterCall = model->calls().last();
    EXPECT_EQ(filterCall.instructions, u"Wandle Suchanfragen in einen Filter um."_s);
    EXPECT_EQ(filterCall.prompt, u"Wo bekomme ich hier einen guten Kaffee?"_s);
    EXPECT_EQ(filterCall.schema, SuchFilter::schema());
    EXPECT_FALSE(filterCall.options.greedy);
    // The token limit comes from the filter itself, so a changed limit there does not break this
    // test.
    EXPECT_EQ(filterCall.options.maximumResponseTokens, SuchFilter::maxRecordTokens);
    EXPECT_FALSE(modelAnswered());
}

TEST_F(PlaceStepsTest, WithoutAFilterOrAPlaceTheRoutedSearchFallsBackToTheModel) {
    struct Case {
        const char* name;
        // Called between routeAs() and the final queueReply(), so that the filter's result lies
        // between the routing and the answer in the model's queue.
        std::function<void()> queueFilter;
    };
    // Two ways to end without an answer from the map: the model refuses to write a filter, or the
    // filter is fine but nobody knows where the user is. The cafés are served in both cases, so a
    // missing fixture is not the reason.
    const Case cases[] = {
        {"a refused filter", [this] { model->queueError(GenerationError::Kind::guardrailViolation); }},
        {"no place", [this] { model->queueStructured(SuchFilter{u"Café"_s, 2, false}.toJson()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        serveCafes();
        routeAs(Art::suchfilter);
        c.queueFilter();
        model->queueReply(u"Frag am besten vor Ort."_s);

        const QStringList shown = workingTextsDuring(u"Wo bekomme ich hier einen guten Kaffee?"_s);

        // The filter's status was shown before the fallback and stays the one working text seen.
        EXPECT_EQ(shown, QStringList{u"Suchfilter …"_s});
        EXPECT_EQ(last().text, u"Frag am besten vor Ort."_s);
        // The routed kind is kept as the router chose it, even though its worker could not answer.
        EXPECT_EQ(chat.lastRoutedArt(), Art::suchfilter);
        EXPECT_EQ(model->pendingCount(), 0);
    }
}
