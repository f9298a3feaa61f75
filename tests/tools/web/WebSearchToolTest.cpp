/*
 * Checks the web search tool from the parsing of a results page up to the call a language model
 * makes. A loopback server plays recorded pages, so a test registers its routes first, then runs
 * the search, and finally compares three things: the German answer text, the research log and the
 * requests the server received. The results page is recorded with a placeholder for the origin,
 * which lets its first two hits lead back to that same server. The remaining hits point at other
 * hosts and appear in the expected answers only as listed links.
 */
#include "tools/web/WebSearchTool.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"
#include "tools/web/PageReader.h"

#include <QCoroTask>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Hit = WebSearchTool::Hit;

const QString query = u"fahrradverleih lübeck preise"_s;

// The recorded results page with its first two hits leading to `origin`.
QByteArray resultsPage(const QString& origin) {
    QByteArray page = FixtureServer::fixtureFile(u"web/search-results.html"_s);
    return page.replace("{origin}", QUrl::toPercentEncoding(origin));
}

// Runs the recording through the same text extraction the tool relies on, so the expected excerpt
// follows the fixture instead of a copy kept here.
QString readableFixture(const QString& name) {
    return PageReader::readableText(QString::fromUtf8(FixtureServer::fixtureFile(name)));
}

QStringList paths(const QList<FixtureRequest>& requests) {
    QStringList list;
    for (const FixtureRequest& request : requests)
        list.append(request.path);
    return list;
}

class WebSearchToolRun : public ::testing::Test {
protected:
    void serveResults(const QByteArray& body, int status = 200) {
        server.addRoute({.path = u"/html/"_s, .status = status, .body = body});
    }
    void servePage(const QString& path, const QString& fixture) {
        server.addRoute({.path = path, .body = FixtureServer::fixtureFile(fixture)});
    }
    QString run(const QString& topic, const WebServices& services) {
        // waitFor spins an event loop until the coroutine has finished, so network replies are
        // still handled while the test appears to block.
        return QCoro::waitFor(WebSearchTool::run(query, topic, log, services));
    }
    QString run(const QString& topic) { return run(topic, loopbackWebServices(server)); }
    QString address(const QString& path) const { return originOf(server) + path; }

    // GoogleTest builds a new fixture object for each test, so routes, received requests and log
    // entries do not carry over from one test to the next.
    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

}

TEST(WebSearchToolParse, KeepsEachResultWithItsOwnSnippetAndDropsAdsAndNonWebLinks) {
    // The comparison covers order as well as content. The third address must come through with its
    // whole query, both saison and lang, and the Wikipedia address must keep its %C3%BC escape
    // rather than being decoded.
    const QList<Hit> expected{
        {u"Fahrradverleih am Dom – Preise & Tarife"_s, u"https://verleih.example/seite/eins"_s,
         u"Unsere Preise für die Tagesmiete: Citybike 12 Euro, E-Bike 25 Euro. Reservierung \"online\" möglich."_s},
        // No snippet of its own: it must not take the ad's nor the next result's.
        {u"Fahrradverleih Lübeck: Touren und Räder"_s, u"https://verleih.example/seite/zwei"_s, QString()},
        {u"Lübeck Tourismus – Fahrrad mieten"_s, u"https://www.luebeck-tourismus.example/fahrrad?saison=sommer&lang=de"_s,
         u"Im Sommer verleiht die Tourist-Information an der Holstentorhalle Fahrräder für Gäste der Stadt. Die Räder "
         u"werden täglich gewartet, Helme und Schlösser sind im Preis enthalten, Kindersitze kosten einen kleinen "
         u"Aufpreis. Gruppen ab zehn Personen melden sich bitte zwei Tage vorher an, damit genug Räder bereitstehen."_s},
        // Without the engine's redirect the link is kept, made absolute.
        {u"Radkarte Lübeck & Umgebung"_s, u"https://radkarte.example/luebeck"_s,
         u"Radkarte für Lübeck und Umgebung mit allen Verleihstationen."_s},
        {u"StadtRAD Tarife"_s, u"https://www.stadtrad.example/tarife"_s,
         u"Die erste halbe Stunde ist frei, danach kostet jede Minute 0,10 €."_s},
        {u"Lübeck – Wikipedia"_s, u"https://de.wikipedia.org/wiki/L%C3%BCbeck"_s,
         u"Die Hansestadt Lübeck ist eine kreisfreie Großstadt im Norden Schleswig-Holsteins."_s},
    };
    const QString page = QString::fromUtf8(resultsPage(u"https://verleih.example"_s));
    EXPECT_EQ(WebSearchTool::parse(page, u"duckduckgo.com"_s), expected);
}

TEST(WebSearchToolParse, TellsTheBotCheckFromResultsAndFromAnEmptyPage) {
    // The failure test below serves this same page with status 200, so the body alone has to
    // reveal the check. The empty page must not match, or a search without hits would be reported
    // as an error.
    EXPECT_TRUE(WebSearchTool::isBotCheck(QString::fromUtf8(FixtureServer::fixtureFile(u"web/search-bot-check.html"_s))));
    EXPECT_FALSE(WebSearchTool::isBotCheck(QString::fromUtf8(FixtureServer::fixtureFile(u"web/search-empty.html"_s))));
    EXPECT_FALSE(WebSearchTool::isBotCheck(QString::fromUtf8(resultsPage(u"https://verleih.example"_s))));
}

TEST_F(WebSearchToolRun, ListsFourHitsAndAnExcerptOfTheFirstPageWithEnoughText) {
    serveResults(resultsPage(originOf(server)));
    servePage(u"/seite/eins"_s, u"web/page-short.html"_s);
    servePage(u"/seite/zwei"_s, u"web/page-prices.html"_s);

    // Six hits are parsed but four are listed. The third snippet is cut after 160 characters,
    // which falls just behind "sind im " and keeps the trailing space; the second hit has no
    // snippet, so its colon is followed by a space and nothing else. The excerpt comes from the
    // second page because the first has too little text, and it holds the passages that mention
    // the topic "Preis".
    const QString expected =
        u"1. Fahrradverleih am Dom – Preise & Tarife: Unsere Preise für die Tagesmiete: Citybike 12 Euro, E-Bike 25 "
        u"Euro. Reservierung \"online\" möglich.\n   Quelle: "_s + address(u"/seite/eins"_s) +
        u"\n2. Fahrradverleih Lübeck: Touren und Räder: \n   Quelle: "_s + address(u"/seite/zwei"_s) +
        u"\n3. Lübeck Tourismus – Fahrrad mieten: Im Sommer verleiht die Tourist-Information an der Holstentorhalle "
        u"Fahrräder für Gäste der Stadt. Die Räder werden täglich gewartet, Helme und Schlösser sind im \n"
        u"   Quelle: https://www.luebeck-tourismus.example/fahrrad?saison=sommer&lang=de\n"
        u"4. Radkarte Lübeck & Umgebung: Radkarte für Lübeck und Umgebung mit allen Verleihstationen.\n"
        u"   Quelle: https://radkarte.example/luebeck\n"
        u"\nAuszug aus "_s + address(u"/seite/zwei"_s) +
        u":\nDer Preis für ein Citybike beträgt 12 Euro am Tag, ein E-Bike kostet 25 Euro am Tag.\n"
        u"Wer eine Woche mietet, zahlt nur den Preis von fünf Tagen; der Wochenpreis gilt auch für E-Bikes.\n"_s;
    EXPECT_EQ(run(u"Preis"_s), expected);
    // The page entry precedes the entry with the hit count, and the count is that of the parsed
    // hits, not of the four listed. The short first page gets no entry although it was requested.
    EXPECT_EQ(log->entries(), (QStringList{u"Websuche: "_s + query, u"Seite gelesen: "_s + address(u"/seite/zwei"_s),
                                           u"Abgerufen: DuckDuckGo (6 Treffer)"_s}));

    const QList<FixtureRequest> requests = server.received();
    // Pages are tried in hit order, and the third hit is not requested once the second has given
    // enough text.
    EXPECT_EQ(paths(requests), (QStringList{u"/html/"_s, u"/seite/eins"_s, u"/seite/zwei"_s}));
    // Spaces must go out as %20 rather than as a plus sign, and "ü" as its two UTF-8 bytes.
    EXPECT_EQ(requests[0].query, u"q=fahrradverleih%20l%C3%BCbeck%20preise"_s);
    EXPECT_EQ(findHeader(requests[0].headers, "User-Agent"), PageReader::browserUserAgent);
}

TEST_F(WebSearchToolRun, WithoutFittingPassagesTheExcerptIsThePageBeginning) {
    serveResults(resultsPage(originOf(server)));
    servePage(u"/seite/eins"_s, u"web/page-prices.html"_s);
    const QString beginning = readableFixture(u"web/page-prices.html"_s).left(500);
    // Guards the test itself: with a recording shorter than 500 characters, left() would return
    // the whole text and the cut would go unchecked.
    ASSERT_EQ(beginning.size(), 500);

    // A null topic, one made of white space and one that the page does not mention must all end in
    // the same excerpt.
    for (const QString& topic : {QString(), u" \t "_s, u"Öffnungszeiten"_s}) {
        SCOPED_TRACE(topic.toStdString());
        const QString result = run(topic);
        EXPECT_TRUE(result.endsWith(u"\nAuszug aus "_s + address(u"/seite/eins"_s) + u":\n"_s + beginning + u"\n"_s))
            << result.toStdString();
    }
    // The server collects requests across the three runs, so this one check covers them all.
    EXPECT_FALSE(paths(server.received()).contains(u"/seite/zwei"_s)) << "the first page was enough";
}

TEST_F(WebSearchToolRun, HitPagesAreFetchedOnlyWhereOutsideAddressesMayGo) {
    serveResults(resultsPage(originOf(server)));
    servePage(u"/seite/eins"_s, u"web/page-prices.html"_s);
    WebServices services = loopbackWebServices(server);
    // The fixture server sits on a loopback address, which this policy refuses for hit pages. The
    // search request itself is not bound by it and still reaches the server, so the hits are
    // listed without an excerpt.
    services.pagePolicy = AddressPolicy::outside();

    const QString result = run(u"Preis"_s, services);
    EXPECT_TRUE(result.startsWith(u"1. Fahrradverleih am Dom"_s)) << result.toStdString();
    EXPECT_FALSE(result.contains(u"Auszug aus"_s)) << result.toStdString();
    // The refusal has to come before the connection: leaving the excerpt out of the answer would
    // not be enough.
    EXPECT_EQ(paths(server.received()), QStringList{u"/html/"_s});
    EXPECT_EQ(log->entries(), (QStringList{u"Websuche: "_s + query, u"Abgerufen: DuckDuckGo (6 Treffer)"_s}));
}

TEST_F(WebSearchToolRun, AnEmptyResultPageIsNoHits) {
    serveResults(FixtureServer::fixtureFile(u"web/search-empty.html"_s));
    EXPECT_EQ(run(u"Preis"_s), u"Keine Treffer gefunden."_s);
    // Without hits the log holds the query alone, with no "Abgerufen" entry counting zero.
    EXPECT_EQ(log->entries(), QStringList{u"Websuche: "_s + query});
}

TEST(WebSearchToolFailure, ErrorStatusBotCheckAndTransportFailuresAreReportedNotHidden) {
    struct Case {
        const char* name;
        int status;
        QString fixture;  // none: nothing listens at the search host
        QString named;    // what the description must mention
    };
    // Where no text is named, the containment check below passes for any description, since every
    // string contains the empty one. The check that the description is not empty then carries the
    // case.
    const Case cases[] = {
        {"too many requests", 429, u"web/search-too-many-requests.html"_s, u"429"_s},
        {"server error", 500, u"web/server-error.html"_s, u"500"_s},
        {"bot check", 200, u"web/search-bot-check.html"_s, u"bot check"_s},
        {"connection refused", 0, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own for each case keeps an earlier route on the same path from
        // answering.
        FixtureServer server;
        WebServices services = loopbackWebServices(server);
        if (c.fixture.isEmpty())
            services.searchHost = closedOrigin();
        else
            server.addRoute({.path = u"/html/"_s, .status = c.status, .body = FixtureServer::fixtureFile(c.fixture)});
        auto log = std::make_shared<ResearchLog>();

        const QString result = QCoro::waitFor(WebSearchTool::run(query, QString(), log, services));
        ASSERT_TRUE(result.startsWith(u"Suche fehlgeschlagen: "_s)) << result.toStdString();
        // What remains after the prefix must be exactly what the log records as the error, so the
        // model and the log are told the same reason.
        const QString description = result.mid(QStringLiteral("Suche fehlgeschlagen: ").size());
        EXPECT_FALSE(description.isEmpty());
        EXPECT_TRUE(description.contains(c.named)) << description.toStdString();
        EXPECT_EQ(log->entries(), (QStringList{u"Websuche: "_s + query, u"Fehler: "_s + description}));
    }
}

TEST(WebSearchToolModel, IsTheModelToolWebsucheAndSearchesTheGeneratedQuery) {
    FixtureServer server;
    server.addRoute({.path = u"/html/"_s, .body = FixtureServer::fixtureFile(u"web/search-empty.html"_s)});
    auto log = std::make_shared<ResearchLog>();
    WebSearchTool tool(log, loopbackWebServices(server));

    EXPECT_EQ(tool.name(), u"websuche"_s);
    EXPECT_EQ(tool.description(),
              u"Durchsucht das Internet mit einer Suchmaschine. Für aktuelle Informationen, Nachrichten, Preise, "
              u"Öffnungszeiten und alles, was nicht in Wikipedia steht. Liefert Treffer mit Quelle."_s);
    EXPECT_EQ(tool.parameters().value(u"required"_s).toArray(), (QJsonArray{u"suchanfrage"_s, u"thema"_s}));

    // The spaces around the query are deliberate. It is passed on untrimmed, which shows as two
    // spaces after "Websuche:" in the log and as %20 at both ends of the request.
    const QJsonObject arguments{{u"suchanfrage"_s, u" Öffnungszeiten Holstentor "_s}, {u"thema"_s, u""_s}};
    EXPECT_EQ(QCoro::waitFor(tool.call(arguments)), u"Keine Treffer gefunden."_s);
    EXPECT_EQ(log->entries(), QStringList{u"Websuche:  Öffnungszeiten Holstentor "_s});
    // value(0) yields a default request when none arrived, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(server.received().value(0).query, u"q=%20%C3%96ffnungszeiten%20Holstentor%20"_s);
}
