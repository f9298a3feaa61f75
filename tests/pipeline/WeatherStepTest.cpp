/*
 * Sends whole questions through a chat turn against a local weather service and checks which place
 * and time were looked up, or that the model answered instead. The place can come from the
 * question, a sentence or turn before it, the device, or the home town in memory. It is read off
 * the tool chips, since the forecast text shows Berlin in any case. Tests that loop over cases
 * call startOver, then install the weather worker, routes and memory again before they send.
 * Forecasts, location and grounding are shared beyond a single test, so the fixture resets them.
 */
#include "TurnFixture.h"

#include "engine/Grounding.h"
#include "platform/text/TextFold.h"
#include "support/LoopbackWebServices.h"
#include "tools/web/FakeLocation.h"
#include "tools/web/WeatherTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A fixed clock: "morgen" is Sunday, 14 December 2025, and "heute" the Saturday, on whatever day
// the tests run.
QDateTime saturdayAfternoon() {
    return QDateTime(QDate(2025, 12, 13), QTime(15, 30), QTimeZone("Europe/Berlin"));
}

// Every forecast of the fixture is Berlin's, whatever place was asked for.
const QString berlinHeading = u"**Wetter in Berlin:**\n"_s;

// Runs the weather step with its standard detector, a fixed clock and recorded service replies, on
// top of the chat, model and store of TurnFixture.
class WeatherStepTest : public TurnFixture {
protected:
    WeatherStepTest() { answerWeatherOnSaturday(); }
    ~WeatherStepTest() override {
        // The shared location service and grounding outlive the test. Left as they are, a place
        // such as Lund would reach the tests that run later.
        LocationService::replaceSharedForTesting(nullptr);
        Grounding::shared().setText({});
    }

    // The forecast's days are those of the fixture, and nothing is kept from an earlier case.
    void answerWeatherOnSaturday() {
        // A forecast kept from an earlier case would be answered without a request, and the chips
        // and request counts checked here would no longer fit.
        WeatherTool::forgetForecastsForTesting();
        const TurnWorkers standard = TurnWorkers::standard(loopbackWebServices(server), &saturdayAfternoon);
        // Only the weather detector is taken from the standard workers; the other workers stay as
        // the fixture set them up.
        workers.detectors[TurnStep::weather] = standard.detectors.at(TurnStep::weather);
    }

    // The weather service knows the place by this name only.
    void serveWeatherFor(const QString& place) {
        // The route is bound to the name in the query. A search for another name does not match
        // it, which is how the tests tell a known place from an unknown one.
        server.addRoute({.path = u"/v1/search"_s,
                         .query = {{u"name"_s, place}},
                         .body = FixtureServer::fixtureFile(u"weather/geocoding-berlin.json"_s)});
        server.addRoute({.path = u"/v1/forecast"_s,
                         .body = FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s)});
    }

    // A place search that finds Berlin for every name, as a generous one may.
    void serveWeatherForAnyName() {
        server.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-berlin.json"_s)});
        server.addRoute({.path = u"/v1/forecast"_s,
                         .body = FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s)});
    }

    // A place search that knows these names only; every other name finds nothing.
    void serveWeatherOnlyFor(const QStringList& places) {
        for (const QString& place : places)
            serveWeatherFor(place);
        // Stands after the named routes and carries no query, so it takes the names they leave
        // over and answers with an empty result instead of an error.
        server.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-nothing.json"_s)});
    }

    // Counts the forecast requests and leaves out place searches, so a place that was looked up
    // without a forecast still counts as 0.
    qsizetype forecastsFetched() const {
        const QList<FixtureRequest> requests = server.received();
        return std::count_if(requests.cbegin(), requests.cend(),
                             [](const FixtureRequest& request) { return request.path == u"/v1/forecast"_s; });
    }

    void rememberHome(const QString& note) {
        // The note reaches the turn through the context window attached to the chat, not through
        // an earlier message. The window replaces the chat's former set of contexts.
        const ContextWindow home = window(u"Privat"_s, 500, {note});
        chat.setContextIDs({home.id});
    }

    // Asks in a fresh chat whose home is Berlin, with a place search that knows these names.
    void askWithHomeInBerlin(const char* question, const QStringList& knownPlaces) {
        // Comes first, because the worker, the routes and the memory set up below belong to the
        // state the question is asked in.
        startOver();
        answerWeatherOnSaturday();
        serveWeatherOnlyFor(knownPlaces);
        // The note stays German for the English and Swedish questions too, so the home town has to
        // be found whatever language the question is in.
        rememberHome(u"Der Nutzer wohnt in Berlin."_s);
        send(QString::fromUtf8(question));
    }
};

}

TEST_F(WeatherStepTest, ANamedPlaceIsAnsweredFromTheForecastWithoutTheModel) {
    serveWeatherFor(u"Berlin"_s);
    const QString question = u"Wie wird das Wetter morgen in Berlin?"_s;

    const QStringList shown = workingTextsDuring(question);

    // The first text is the status line and the second the finished forecast, so nothing else was
    // shown in between.
    EXPECT_EQ(shown, (QStringList{u"Schaue nach dem Wetter …"_s, last().text}));
    EXPECT_TRUE(last().text.startsWith(berlinHeading)) << last().text.toStdString();
    EXPECT_TRUE(last().text.contains(u"**Morgen**"_s)) << last().text.toStdString();
    // The first chip holds the place as it was asked for, the second the place the search
    // returned. With these fixtures a question about Hamburg gives "Wetter: Hamburg" followed by
    // "Open-Meteo für Berlin".
    EXPECT_EQ(last().tools, (QStringList{u"Wetter: Berlin"_s, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
    EXPECT_EQ(chat.lastTopic(), ChatModel::Topic(ChatModel::WeatherTopic{u"Berlin"_s}));
    EXPECT_EQ(chat.lastWeatherPrompt(), question);
    // A forecast goes into the archive like any other answer but starts no memory update.
    EXPECT_EQ(archived(), QStringList{u"Nutzer: "_s + question + u"\nKI: "_s + last().text});
    EXPECT_TRUE(memoryUpdates.isEmpty());
    EXPECT_FALSE(modelAnswered());
}

TEST_F(WeatherStepTest, AFollowUpWithoutATimeKeepsTheTimeOfTheFirstQuestion) {
    serveWeatherFor(u"Berlin"_s);
    const QString first = u"Wie wird das Wetter morgen in Berlin?"_s;
    send(first);
    const QString tomorrow = last().text;

    send(u"Und wie ist das Wetter in Berlin?"_s);

    // Equal text shows that "morgen" was carried over: the question just sent names no time, and a
    // forecast for today would read differently.
    EXPECT_EQ(last().text, tomorrow);
    // The remembered prompt stays the one that holds the time, so a further follow-up can still
    // take "morgen" from it. A question with a time of its own replaces it, as "heute" does below.
    EXPECT_EQ(chat.lastWeatherPrompt(), first);

    send(u"Wie ist das Wetter heute in Berlin?"_s);

    EXPECT_NE(last().text, tomorrow);
    EXPECT_TRUE(last().text.contains(u"**Heute**"_s)) << last().text.toStdString();
    EXPECT_EQ(chat.lastWeatherPrompt(), u"Wie ist das Wetter heute in Berlin?"_s);
}

// "What's the weather in Hamburg?" – "and tomorrow?": the follow-up asks about Hamburg again.
TEST_F(WeatherStepTest, AShortFollowUpKeepsThePlaceTheQuestionBeforeNamed) {
    struct Case {
        Lang ui;
        const char* first;
        const char* followUp;
        QString place;
    };
    const Case cases[] = {
        {Lang::en, "What's the weather in Hamburg?", "and tomorrow?", u"Hamburg"_s},
        {Lang::de, "Wie wird das Wetter in Hamburg?", "und morgen?", u"Hamburg"_s},
        {Lang::sv, "Hur blir vädret i Hamburg?", "och i morgon?", u"Hamburg"_s},
        // No place named before: the home town, as for the question itself.
        {Lang::de, "Wie wird das Wetter?", "und morgen?", u"Berlin"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followUp);
        const UiLanguage language{c.ui};
        // Hamburg and the home town are both known to the search. A follow-up that lost its place
        // would therefore show "Wetter: Berlin" and fail, not just find nothing.
        askWithHomeInBerlin(c.first, {u"Hamburg"_s, u"Berlin"_s});
        EXPECT_TRUE(last().tools.contains(u"Wetter: "_s + c.place)) << last().tools.join(u" | "_s).toStdString();
        // Fetched afresh, so the follow-up's forecast names its place.
        WeatherTool::forgetForecastsForTesting();

        send(QString::fromUtf8(c.followUp));

        EXPECT_TRUE(last().tools.contains(u"Wetter: "_s + c.place)) << last().tools.join(u" | "_s).toStdString();
        EXPECT_FALSE(modelAnswered());
    }
}

// "Wie wird das Wetter morgen?" – "Und in München?": the follow-up asks the same about another place,
// and only right after a weather answer.
TEST_F(WeatherStepTest, AShortFollowUpNamingAPlaceAsksTheWeatherThere) {
    struct Case {
        Lang ui;
        const char* first;
        const char* followUp;
        bool asksWeather;
    };
    const Case cases[] = {
        {Lang::de, "Wie wird das Wetter morgen?", "Und in München?", true},
        {Lang::en, "What's the weather in Hamburg?", "and in Bremen?", true},
        {Lang::sv, "Hur blir vädret i morgon?", "Och i Malmö?", true},
        {Lang::de, "Wie wird das Wetter morgen?", "Und Anna?", false},
        {Lang::de, "Erzähl mir einen Witz", "Und in München?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followUp);
        const UiLanguage language{c.ui};
        askWithHomeInBerlin(c.first, {u"Hamburg"_s, u"Berlin"_s, u"München"_s, u"Bremen"_s, u"Malmö"_s});
        WeatherTool::forgetForecastsForTesting();
        // Meant for the follow-ups that are no weather question. Where a forecast answers, the
        // reply stays unused.
        model->queueReply(u"Gut."_s);

        send(QString::fromUtf8(c.followUp));

        // Takes the last word and drops the question mark: "Und in München?" gives "München?" and
        // then "München". For "Und Anna?" it gives "Anna", whose chip must not appear.
        const QString place = TextFold::trimmed(QString::fromUtf8(c.followUp).section(u' ', -1), u"?"_s);
        EXPECT_EQ(last().tools.contains(u"Wetter: "_s + place), c.asksWeather)
            << last().tools.join(u" | "_s).toStdString();
        // The two outcomes exclude each other: either the forecast answers or the model does.
        EXPECT_EQ(modelAnswered(), !c.asksWeather);
    }
}

TEST_F(WeatherStepTest, WithoutANamedPlaceTheDevicesPlaceOrTheHomeTownInMemoryIsUsed) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString place;
        QStringList placeChips;
    };
    const Case cases[] = {
        {"the device's place", [] { placeUserInLund(); }, u"Lund"_s, {u"Standort: Lund"_s}},
        {"the home town in memory", [this] { rememberHome(u"Der Nutzer wohnt in Bad Homburg."_s); },
         u"Bad Homburg"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        answerWeatherOnSaturday();
        serveWeatherFor(c.place);
        // Runs after startOver, since rememberHome attaches its window to the chat in use at that
        // moment.
        c.arrange();

        send(u"Wie wird das Wetter morgen?"_s);

        EXPECT_TRUE(last().text.startsWith(berlinHeading)) << last().text.toStdString();
        const QStringList weatherChips{u"Wetter: "_s + c.place, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s};
        // The place found by the device adds a chip of its own in front of the weather chips. A
        // home town from memory adds none.
        EXPECT_EQ(last().tools, c.placeChips + weatherChips);
        // Only the device's place is written into the grounding text; the home town from memory
        // leaves it without a place line.
        EXPECT_EQ(Grounding::shared().text().endsWith(u"\nLund"_s), !c.placeChips.isEmpty());
        // Turned off before the next case, which has to fall back on the home town in memory.
        LocationService::setEnabled(false);
    }
}

TEST_F(WeatherStepTest, WithoutAPlaceOrAForecastTheModelAnswers) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList shown;
    };
    const Case cases[] = {
        {"no place known", [] {}, {}},
        {"the forecast fails",
         [this] {
             // The home town is Kiel but the search knows Berlin alone. The step therefore starts
             // and shows its status line, then fails on the place and hands the question on.
             rememberHome(u"Der Nutzer wohnt in Kiel."_s);
             serveWeatherFor(u"Berlin"_s);
         },
         {u"Schaue nach dem Wetter …"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        answerWeatherOnSaturday();
        c.arrange();
        routeAs(Art::antwort);
        model->queueReply(u"Das kann ich gerade nicht sagen."_s);

        const QStringList shown = workingTextsDuring(u"Wie wird das Wetter morgen?"_s);

        // With no place known the step does not even start, so no status line is shown. The
        // model's reply is not among the collected texts in either case.
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(last().text, u"Das kann ich gerade nicht sagen."_s);
        // The model gets the question as typed, with no word of the failed lookup, and the turn
        // leaves no weather topic for a follow-up to build on.
        EXPECT_EQ(prompts().last(), u"Wie wird das Wetter morgen?"_s);
        EXPECT_EQ(chat.lastTopic(), std::nullopt);
        EXPECT_EQ(model->pendingCount(), 0);
    }
}

TEST_F(WeatherStepTest, WordsThatOnlyContainAWeatherWordFetchNoForecast) {
    // Each question holds something that looks like weather: "Ukraine" contains "rain", "missnöjd"
    // contains "snö", "Windpocken" starts with "Wind", and 180 Grad is the heat of an oven.
    // Matching on parts of words would turn them into forecasts.
    const char* const questions[] = {
        "Sind Windpocken für Erwachsene gefährlich?",
        "Wie lange backe ich einen Kuchen bei 180 Grad?",
        "Wie schneide ich Zwiebeln in feine Würfel?",
        "What is the capital of Ukraine?",
        "How do I plan a brainstorm for Windows users?",
        "Hur fungerar uppdateringar i Windows?",
        "Varför är jag så missnöjd med mitt jobb?",
        "Vad betyder regnbåge?",
    };
    for (const char* question : questions) {
        SCOPED_TRACE(question);
        startOver();
        answerWeatherOnSaturday();
        // Search and home town are set up so that a forecast would succeed. A count of 0 then
        // means that the question was not taken for weather, not that the lookup failed.
        serveWeatherForAnyName();
        rememberHome(u"Der Nutzer wohnt in Berlin."_s);
        routeAs(Art::antwort);
        model->queueReply(u"Eine Antwort."_s);

        send(QString::fromUtf8(question));

        EXPECT_EQ(forecastsFetched(), 0);
        EXPECT_EQ(last().text, u"Eine Antwort."_s);
        EXPECT_EQ(chat.lastTopic(), std::nullopt);
    }
}

TEST_F(WeatherStepTest, ACapitalisedWordAfterAPrepositionIsThePlaceOnlyWhenTheWeatherServiceKnowsIt) {
    // "Urlaub", "Easter" and "Midsommarafton" stand where a place could stand. The search finds
    // nothing for them, so the home town Berlin is used; "Hamburg" in the same position is found
    // and wins over it.
    const std::pair<const char*, QString> cases[] = {
        {"Wird es im Urlaub regnen?", u"Berlin"_s},
        {"Will it rain for Easter?", u"Berlin"_s},
        {"Blir det soligt på Midsommarafton?", u"Berlin"_s},
        {"Wie wird das Wetter in Hamburg?", u"Hamburg"_s},
        {"Will it snow in Hamburg?", u"Hamburg"_s},
        {"Blir det regn i Hamburg?", u"Hamburg"_s},
    };
    for (const auto& [question, place] : cases) {
        SCOPED_TRACE(question);
        askWithHomeInBerlin(question, {u"Berlin"_s, u"Hamburg"_s});

        EXPECT_TRUE(last().text.startsWith(berlinHeading)) << last().text.toStdString();
        EXPECT_EQ(last().tools, (QStringList{u"Wetter: "_s + place, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
        EXPECT_FALSE(modelAnswered());
    }
}

TEST_F(WeatherStepTest, AQuestionWithoutAPlaceOfItsOwnIsAboutThePlaceTheUserNamesBeforeIt) {
    // The place may stand in the sentence before, with "dort", "hier", "there" or no such word in
    // the question itself. In the first case "München" is taken from the first sentence although
    // the second one asks about the weather.
    const std::pair<const char*, QString> cases[] = {
        {"Ich fahre morgen nach München. Wie wird dort das Wetter?", u"München"_s},
        {"Wir fahren am Wochenende nach Garmisch-Partenkirchen. Wie wird das Wetter?", u"Garmisch-Partenkirchen"_s},
        {"Ich bin gerade in Wien. Wie ist das Wetter hier?", u"Wien"_s},
        {"I'm in London this week. Will it rain tomorrow?", u"London"_s},
        {"I'm flying to London tomorrow. Will it rain there?", u"London"_s},
        {"Jag ska till Göteborg i helgen. Hur blir vädret där?", u"Göteborg"_s},
        // The question's own place first; a place the service does not know and a quoted place
        // leave the home town.
        {"Ich bin in Wien. Wie wird das Wetter in München?", u"München"_s},
        {"Ich war in Atlantis. Wie wird das Wetter morgen?", u"Berlin"_s},
        {"Im Lied heißt es „Ich fahr nach München“. Wie wird das Wetter?", u"Berlin"_s},
        {"My friend wrote \"I'm in London\". Will it rain tomorrow?", u"Berlin"_s},
    };
    for (const auto& [question, place] : cases) {
        SCOPED_TRACE(question);
        // Atlantis is left out on purpose, so that its case tests the way back to the home town.
        // München and London are known, so the quoted sentences fail if their places are used.
        askWithHomeInBerlin(question, {u"Berlin"_s, u"München"_s, u"Garmisch-Partenkirchen"_s, u"Wien"_s, u"London"_s,
                             u"Göteborg"_s});

        EXPECT_EQ(last().tools, (QStringList{u"Wetter: "_s + place, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
    }
}

TEST_F(WeatherStepTest, APlaceTheSearchKnowsCountsInAnyCaseBesideTheForecastAndAfterTwoPlaces) {
    // A place may be written in small letters, stand beside the weather word without a
    // preposition, or have several words. "Neustadt an der Weinstraße" is kept whole, while
    // "Frankfurt Flughafen" comes down to "Frankfurt". Of two places named in turn the later one
    // counts: Paris, then Edinburgh gives Edinburgh.
    const std::pair<const char*, QString> cases[] = {
        {"wetter münchen samstag", u"münchen"_s},
        {"Wetter Krakau morgen", u"Krakau"_s},
        {"weather dubrovnik saturday", u"dubrovnik"_s},
        {"regnar det i örebro på lördag", u"örebro"_s},
        {"will it snow in zakopane this weekend", u"zakopane"_s},
        {"Wie wird das Wetter in Winterthur?", u"Winterthur"_s},
        {"Wetter in Neustadt an der Weinstraße morgen", u"Neustadt an der Weinstraße"_s},
        {"Wetter in Frankfurt Flughafen", u"Frankfurt"_s},
        {"First Paris, then Edinburgh. How cold will it be there tomorrow?", u"Edinburgh"_s},
        {"Först Stockholm, sedan Visby. Hur kallt blir det där?", u"Visby"_s},
        {"Erst fahre ich nach Köln, dann nach Hamburg. Wie wird dort das Wetter?", u"Hamburg"_s},
        // Weather without a place is the home town's: an occasion, a name the search does
        // not know, a word beside the forecast that is none.
        {"Will it rain at the party on Saturday?", u"Berlin"_s},
        {"Wie wird das Wetter bei der Hochzeit?", u"Berlin"_s},
        {"Hur blir vädret på bröllopet?", u"Berlin"_s},
        {"Wetter in Atlantis morgen", u"Berlin"_s},
        {"Aktuelles Wetter bitte", u"Berlin"_s},
    };
    for (const auto& [question, place] : cases) {
        SCOPED_TRACE(question);
        // The names are spelt as in the questions, and the chip is expected in that same spelling:
        // "münchen" stays in small letters. Paris, Stockholm and Köln are known as well, so the
        // later place wins by its position and not because the earlier one was not found.
        askWithHomeInBerlin(question, {u"Berlin"_s, u"münchen"_s, u"Krakau"_s, u"dubrovnik"_s, u"örebro"_s, u"zakopane"_s,
                             u"Winterthur"_s, u"Neustadt an der Weinstraße"_s, u"Frankfurt"_s, u"Paris"_s,
                             u"Edinburgh"_s, u"Stockholm"_s, u"Visby"_s, u"Köln"_s, u"Hamburg"_s});

        EXPECT_EQ(last().tools, (QStringList{u"Wetter: "_s + place, u"Abgerufen: Open-Meteo für Berlin, Deutschland"_s}));
    }
}
