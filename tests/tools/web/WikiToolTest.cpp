/*
 * Checks the Wikipedia lookup against recorded API answers played by a loopback server. A lookup
 * searches for titles, reads the summaries of the first two and, if a topic is given, also fetches
 * the full text of the first article to pick passages from it. The tests register the routes a
 * lookup needs, run it to its end and compare the answer text, the log entries and in places the
 * exact order of requests. They also separate an article that does not exist, which is skipped,
 * from a failed request, which ends the lookup.
 */
#include "tools/web/WikiTool.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both paths are written percent-encoded because they are compared with the paths of the received
// requests as well as used for routes.
const QString luebeckPath = u"/api/rest_v1/page/summary/L%C3%BCbeck"_s;
const QString buchtPath = u"/api/rest_v1/page/summary/L%C3%BCbecker%20Bucht"_s;
const QString luebeckPage = u"https://de.wikipedia.org/wiki/L%C3%BCbeck"_s;

// Reads the extract from the recording itself, so the expected answers follow the fixture and only
// the cut lengths are stated in the tests.
QString summaryText(const QString& fixture) {
    return QJsonDocument::fromJson(FixtureServer::fixtureFile(fixture)).object().value(u"extract"_s).toString();
}

// Search and full text share the path /w/api.php, so the query is added to tell them apart.
// Summary requests have no query and stay bare paths.
QStringList paths(const QList<FixtureRequest>& requests) {
    QStringList list;
    for (const FixtureRequest& request : requests)
        list.append(request.path + (request.query.isEmpty() ? QString() : u"?"_s + request.query));
    return list;
}

class WikiToolRun : public ::testing::Test {
protected:
    void serve(const QString& path, const QString& fixture, int status = 200) {
        server.addRoute({.path = path, .status = status, .body = FixtureServer::fixtureFile(fixture)});
    }
    void serveApi(const QString& kind, const QString& fixture, int status = 200) {
        // The query parameter selects the route on the shared path: "search" is matched as
        // list=search, and any other kind as prop, for example prop=extracts.
        server.addRoute({.path = u"/w/api.php"_s,
                         .query = {{kind == u"search"_s ? u"list"_s : u"prop"_s, kind}},
                         .status = status,
                         .body = FixtureServer::fixtureFile(fixture)});
    }
    // The German search with both summaries, and the full text of the first article.
    void serveLuebeck() {
        serveApi(u"search"_s, u"web/wiki-de-search.json"_s);
        serveApi(u"extracts"_s, u"web/wiki-de-extract-luebeck.json"_s);
        serve(luebeckPath, u"web/wiki-de-summary-luebeck.json"_s);
        serve(buchtPath, u"web/wiki-de-summary-bucht.json"_s);
    }
    QString run(const QString& term, const QString& topic, const QString& language = u"de"_s) {
        return QCoro::waitFor(WikiTool::run(term, topic, language, log, loopbackWebServices(server)));
    }
    // The summary request's own address stands in for an article without one.
    QString buchtAddress() const { return originOf(server) + buchtPath; }
    // The summary of the first title may take 250 characters, that of the second only 200.
    QString firstLuebeck() const { return summaryText(u"web/wiki-de-summary-luebeck.json"_s).left(250); }
    QString firstBucht() const { return summaryText(u"web/wiki-de-summary-bucht.json"_s).left(200); }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

}

TEST_F(WikiToolRun, TwoSummariesWithThePassagesOfTheFirstArticleAboutTheTopic) {
    serveLuebeck();
    // Passages stand between the summary and its source, and only for the first article. Each
    // article ends with a blank line, the last one included.
    const QString expected =
        u"Lübeck: "_s + firstLuebeck() +
        u"\nPassage: Am 31. Dezember 2024 hatte Lübeck 218.095 Einwohner; die Einwohnerzahl wächst seit Jahren leicht.\n"
        u"Passage: Die Bevölkerung ist im Mittel 45 Jahre alt und damit etwas älter als im Landesdurchschnitt.\n"
        u"Quelle: "_s + luebeckPage + u"\n\nLübecker Bucht: "_s + firstBucht() + u"\nQuelle: "_s + buchtAddress() +
        u"\n\n"_s;
    EXPECT_EQ(run(u"Lübeck"_s, u"Einwohnerzahl"_s), expected);
    // The full text leaves no entry of its own: three fetches follow the search, but only the two
    // articles are logged, each by the address given as its source.
    EXPECT_EQ(log->entries(), (QStringList{u"Suche (de): Lübeck / Thema: Einwohnerzahl"_s, u"Abgerufen: "_s + luebeckPage,
                                           u"Abgerufen: "_s + buchtAddress()}));

    const QList<FixtureRequest> requests = server.received();
    // The order shows that requests run one after another and that the first article is finished,
    // full text included, before the second summary is asked for. The search asks for three titles
    // although two are used.
    EXPECT_EQ(paths(requests),
              (QStringList{u"/w/api.php?action=query&list=search&srsearch=L%C3%BCbeck&srlimit=3&format=json"_s,
                           luebeckPath,
                           u"/w/api.php?action=query&prop=extracts&explaintext=1&redirects=1&titles=L%C3%BCbeck&format=json"_s,
                           buchtPath}))
        << "the third title is never looked at";
    // These requests name the application itself, whereas the web search sends a browser's user
    // agent.
    for (const FixtureRequest& request : requests)
        EXPECT_EQ(findHeader(request.headers, "User-Agent"), QByteArray("Ostrana/1.0 (Experiment)"));
}

TEST_F(WikiToolRun, ABlankTopicAsksForNoFullText) {
    serveApi(u"search"_s, u"web/wiki-en-search.json"_s);
    serve(u"/api/rest_v1/page/summary/Uppsala"_s, u"web/wiki-en-summary-uppsala.json"_s);
    serve(u"/api/rest_v1/page/summary/Uppsala%20University"_s, u"web/wiki-en-summary-university.json"_s);
    const QString expected =
        u"Uppsala: "_s + summaryText(u"web/wiki-en-summary-uppsala.json"_s).left(250) +
        u"\nQuelle: https://en.wikipedia.org/wiki/Uppsala\n\nUppsala University: "_s +
        summaryText(u"web/wiki-en-summary-university.json"_s).left(200) +
        u"\nQuelle: https://en.wikipedia.org/wiki/Uppsala_University\n\n"_s;

    // A topic of white space must count as none for the fetching, yet the log repeats it
    // unchanged.
    for (const QString& topic : {QString(), u"  \t"_s}) {
        SCOPED_TRACE(topic.toStdString());
        // Both rounds share the fixture's log, so without clearing it entry 0 would still be that
        // of the first round.
        log->clear();
        EXPECT_EQ(run(u"Uppsala"_s, topic, u"en"_s), expected);
        EXPECT_EQ(log->entries().value(0), u"Suche (en): Uppsala / Thema: "_s + topic);
    }
    // Looks at the requests of both rounds, since the server keeps collecting them.
    for (const FixtureRequest& request : server.received())
        EXPECT_FALSE(request.query.contains(u"prop=extracts"_s));
}

TEST_F(WikiToolRun, ATopicWithoutPassagesIsSaidWithTheTopicAsGiven) {
    serveLuebeck();
    // The topic keeps its outer spaces in the notice, which takes the place of the passages ahead
    // of the source line.
    const QString result = run(u"Lübeck"_s, u" Ort "_s);
    EXPECT_EQ(result, u"Lübeck: "_s + firstLuebeck() + u"\nZum Thema \" Ort \" wurde im Artikel nichts gefunden.\n"
                      u"Quelle: "_s + luebeckPage + u"\n\nLübecker Bucht: "_s + firstBucht() + u"\nQuelle: "_s +
                      buchtAddress() + u"\n\n"_s);
}

TEST_F(WikiToolRun, AFirstTitleWithoutSummaryLeavesTheSecondItsShortCutAndNoPassages) {
    serveApi(u"search"_s, u"web/wiki-de-search.json"_s);
    // A 404 for a summary means there is no such article, so the lookup goes on with the next
    // title instead of failing.
    serve(luebeckPath, u"web/wiki-summary-not-found.json"_s, 404);
    serve(buchtPath, u"web/wiki-de-summary-bucht.json"_s);
    // The limits go by a title's place in the search result, not in the answer. The second title
    // therefore keeps its 200 characters and gets no passages, even though it is now the first one
    // shown.
    EXPECT_EQ(run(u"Lübeck"_s, u"Einwohnerzahl"_s),
              u"Lübecker Bucht: "_s + firstBucht() + u"\nQuelle: "_s + buchtAddress() + u"\n\n"_s);
    EXPECT_EQ(log->entries(), (QStringList{u"Suche (de): Lübeck / Thema: Einwohnerzahl"_s,
                                           u"Abgerufen: "_s + buchtAddress()}));
}

TEST(WikiToolNotice, NothingFoundIsToldApartFromFailures) {
    struct Case {
        const char* name;
        QString searchFixture;
        QString summaryFixture;  // for both titles, answered with 404
        QString expected;
    };
    // The first two cases end after the search because there is no title to look up. In the third,
    // titles exist but both summaries are missing, which has its own wording.
    const Case cases[] = {
        {"no titles", u"web/wiki-search-empty.json"_s, QString(), u"Keine Treffer gefunden."_s},
        {"an error object without query", u"web/wiki-error.json"_s, QString(), u"Keine Treffer gefunden."_s},
        {"no summaries", u"web/wiki-de-search.json"_s, u"web/wiki-summary-not-found.json"_s,
         u"Keine Auszüge verfügbar."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        server.addRoute({.path = u"/w/api.php"_s, .body = FixtureServer::fixtureFile(c.searchFixture)});
        if (!c.summaryFixture.isEmpty()) {
            for (const QString& path : {luebeckPath, buchtPath})
                server.addRoute({.path = path, .status = 404, .body = FixtureServer::fixtureFile(c.summaryFixture)});
        }
        auto log = std::make_shared<ResearchLog>();
        EXPECT_EQ(QCoro::waitFor(WikiTool::run(u"Lübeck"_s, u"Fläche"_s, u"de"_s, log, loopbackWebServices(server))),
                  c.expected);
        // The search line stays alone in the log, as a "Fehler" entry would turn a plain lack of
        // results into a failure.
        EXPECT_EQ(log->entries(), QStringList{u"Suche (de): Lübeck / Thema: Fläche"_s});
    }
}

TEST(WikiToolFailure, AnyFailedRequestEndsTheLookupWithItsDescription) {
    struct Case {
        const char* name;
        QList<FixtureRoute> routes;
        bool refused;       // nothing listens at the Wikipedia host
        QString named;      // what the description must mention
        QStringList fetched;  // the "Abgerufen" lines before the failure
    };
    const auto file = [](const char* name) { return FixtureServer::fixtureFile(u"web/"_s + QLatin1String(name)); };
    // Shared by the case that has to get past the search and the first summary before it fails.
    const FixtureRoute search{.path = u"/w/api.php"_s, .query = {{u"list"_s, u"search"_s}}, .body = file("wiki-de-search.json")};
    const FixtureRoute luebeck{.path = luebeckPath, .body = file("wiki-de-summary-luebeck.json")};
    // In the rate-limited case the first article has already been read, yet the answer must begin
    // with the failure and not with a partial result. Only the log shows that the article was
    // fetched.
    const Case cases[] = {
        {"search answered 500", {{.path = u"/w/api.php"_s, .status = 500, .body = file("server-error.html")}}, false,
         u"500"_s, {}},
        {"search answered with a page that is not JSON", {{.path = u"/w/api.php"_s, .body = file("server-error.html")}},
         false, QString(), {}},
        {"second summary rate-limited after the first article was read",
         {search, luebeck, {.path = buchtPath, .status = 429, .body = file("wiki-too-many-requests.json")}}, false,
         u"429"_s, {u"Abgerufen: "_s + luebeckPage}},
        {"connection refused", {}, true, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        for (const FixtureRoute& route : c.routes)
            server.addRoute(route);
        WebServices services = loopbackWebServices(server);
        if (c.refused)
            services.wikipediaHost = closedOrigin();
        auto log = std::make_shared<ResearchLog>();

        // With an empty topic no full text is requested, so the cases need no route for it.
        const QString result = QCoro::waitFor(WikiTool::run(u"Lübeck"_s, QString(), u"de"_s, log, services));
        ASSERT_TRUE(result.startsWith(u"Abruf fehlgeschlagen: "_s)) << result.toStdString();
        const QString description = result.mid(QStringLiteral("Abruf fehlgeschlagen: ").size());
        EXPECT_FALSE(description.isEmpty());
        EXPECT_TRUE(description.contains(c.named)) << description.toStdString();
        // Pins the order: the search, then what was fetched before the failure, then the same
        // description that the answer carries.
        EXPECT_EQ(log->entries(), QStringList{u"Suche (de): Lübeck / Thema: "_s} + c.fetched +
                                      QStringList{u"Fehler: "_s + description});
    }
}

TEST(WikiToolAddress, ATitleStaysOnePathSegment) {
    const QUrl edition(u"https://de.wikipedia.org"_s);
    // A bare slash would split "AC/DC" into two path segments, and "?" or "#" would start a query
    // or fragment and cut the title short. Apostrophes and parentheses are allowed in a path and
    // stay as they are.
    const std::pair<QString, QString> cases[] = {
        {u"AC/DC"_s, u"AC%2FDC"_s},
        {u"Lübecker Bucht"_s, u"L%C3%BCbecker%20Bucht"_s},
        {u"Fermat's Last Theorem (Satz)"_s, u"Fermat's%20Last%20Theorem%20(Satz)"_s},
        {u"Wer?Wie#Was"_s, u"Wer%3FWie%23Was"_s},
    };
    for (const auto& [title, segment] : cases) {
        SCOPED_TRACE(title.toStdString());
        // FullyEncoded is needed to see the escapes, because the default form of toString() would
        // show %C3%BC as "ü" and %20 as a space.
        EXPECT_EQ(WikiTool::summaryUrl(edition, title).toString(QUrl::FullyEncoded),
                  u"https://de.wikipedia.org/api/rest_v1/page/summary/"_s + segment);
    }
}

TEST(WikiToolModel, IsTheModelToolWikipediaSucheInItsLanguage) {
    FixtureServer server;
    server.addRoute({.path = u"/w/api.php"_s, .body = FixtureServer::fixtureFile(u"web/wiki-search-empty.json"_s)});
    auto log = std::make_shared<ResearchLog>();
    // The language is fixed when the tool is built and is not among the model's arguments; it
    // shows up as "(de)" in the log.
    WikiTool tool(log, u"de"_s, loopbackWebServices(server));

    EXPECT_EQ(tool.name(), u"wikipediaSuche"_s);
    EXPECT_EQ(tool.description(), u"Sucht in Wikipedia nach einem Begriff und liefert kurze Auszüge mit Quell-URL. "
                                  u"Für Fakten, Personen, Orte und Begriffe verwenden."_s);
    EXPECT_EQ(tool.parameters().value(u"required"_s).toArray(), (QJsonArray{u"suchbegriff"_s, u"thema"_s}));

    const QJsonObject arguments{{u"suchbegriff"_s, u"Anton Brask"_s}, {u"thema"_s, u"Geburtsdatum"_s}};
    EXPECT_EQ(QCoro::waitFor(tool.call(arguments)), u"Keine Treffer gefunden."_s);
    EXPECT_EQ(log->entries(), QStringList{u"Suche (de): Anton Brask / Thema: Geburtsdatum"_s});
}
