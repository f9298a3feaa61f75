/*
 * Covers what a turn does once the router has named a kind of message, or has failed to. The tests
 * check which term is searched for current questions, when attachments keep the web out, how ideas
 * for an outing combine place, weather and search results, and when the place search passes the
 * turn on to the model. Routings and replies are scripted in the order the turn requests them, and
 * the final prompt shows what was gathered on the way.
 */
#include "TurnFixture.h"

#include "support/LoopbackWebServices.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString outingInstruction =
    u"\n(Sage zuerst in einem Satz, wie das Wetter heute ist. Mache dann drei Vorschläge, die zu diesem Wetter "
    u"passen, jeweils mit einem Satz Begründung. Nutze dafür Orte aus den Suchergebnissen und nenne am Ende die "
    u"Quelle als Link. Erfinde keine Orte. Sprich den Nutzer mit du an.)"_s;

// Carries its text already, so no file has to be loaded for the turn.
const ChatAttachment pdf{.name = u"wahl.pdf"_s, .kind = ChatAttachment::Kind::pdf, .text = u"Ergebnisse"_s};

// Keeps the lines of both searches, "Websuche: " and Wikipedia's "Suche (", in their order.
// Comparing with a list of one therefore also shows that no second search ran.
QStringList searchLines(const QStringList& lines) {
    QStringList searches;
    for (const QString& line : lines) {
        if (line.startsWith(u"Websuche: "_s) || line.startsWith(u"Suche ("_s))
            searches.append(line);
    }
    return searches;
}

class RouterBranchTest : public TurnFixture {
protected:
    // The user's place is Lund, where it is sunny.
    void placeUserInLund() {
        // Replaces the worker that finds the place, so these tests need neither the location
        // service nor a map. It captures nothing, which matters for a coroutine: captures belong
        // to the lambda object and can be gone when the body resumes, while parameters live in the
        // coroutine itself.
        workers.here = [](ChainInput) -> QCoro::Task<std::optional<QString>> { co_return u"Lund"_s; };
        workers.weatherReport = [](QString place, std::shared_ptr<ResearchLog> log) -> QCoro::Task<QString> {
            // Place and log come in by value and so stay valid for the whole run of the coroutine.
            log->add(u"Wetter: "_s + place);
            co_return u"Sonnig, 21 Grad."_s;
        };
    }
};

}

TEST_F(RouterBranchTest, TheSearchGoesForTheRightQuestion) {
    // The history already contains one "google das". The next one must reach back past it to the
    // question about the election, or the search would look for the command itself.
    const QList<ChatMessage> electionAsked{question(u"Wer hat gestern die Wahl gewonnen?"_s), answer(u"Weiß ich nicht."_s),
                                           question(u"google das"_s), answer(u"Keine Treffer."_s)};
    struct Case {
        const char* name;
        Lang ui;
        QList<ChatMessage> before;
        std::optional<Art> lastRouted;
        QString text;
        QString routerQuery;
        QString searched;  // empty: no web search at all
    };
    // A router query is used only if it fits the message: "Wahl Lübeck" shares its words with the
    // question, "Fußball Bundesliga" does not, so the message is searched instead. A short
    // follow-up to news is cut to its subject and gets a news word in the interface language,
    // which turns "und zu Fußball?" into "Fußball aktuell" or "Fußball news".
    const Case cases[] = {
        {"a fitting router query", Lang::de, {}, std::nullopt, u"Was gibt es Neues zur Wahl in Lübeck?"_s,
         u"Wahl Lübeck"_s, u"Wahl Lübeck"_s},
        {"a router query that does not fit", Lang::de, {}, std::nullopt, u"Was gibt es Neues zur Wahl in Lübeck?"_s,
         u"Fußball Bundesliga"_s, u"Was gibt es Neues zur Wahl in Lübeck?"_s},
        {"a search command after repeated ones", Lang::de, electionAsked, std::nullopt, u"google das"_s, QString(),
         u"Wer hat gestern die Wahl gewonnen?"_s},
        {"a news follow-up", Lang::de, {}, Art::aktuell, u"und zu Fußball?"_s, QString(), u"Fußball aktuell"_s},
        {"a news follow-up in English", Lang::en, {}, Art::aktuell, u"und zu Fußball?"_s, QString(), u"Fußball news"_s},
        {"a place named for things to do", Lang::de, {}, std::nullopt, u"Was kann man heute in Dresden unternehmen?"_s,
         QString(), u"Was kann man heute in Dresden unternehmen?"_s},
    };
    serveEmptySearch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLanguage ui(c.ui);
        startOver();
        chat.setMessages(c.before);
        // The two follow-up cases depend on this: "und zu Fußball?" is read as news because the
        // turn before was news.
        chat.setLastRoutedArt(c.lastRouted);
        routeAs(Art::aktuell, c.routerQuery);
        model->queueReply(u"Dazu gibt es nichts Neues."_s);

        send(c.text);

        EXPECT_EQ(searchLines(last().tools), QStringList{u"Websuche: "_s + c.searched});
        EXPECT_EQ(chat.lastRoutedArt(), Art::aktuell);
        // The prompt keeps the user's own words even when something else was searched. After
        // "google das" it starts with "google das", not with the question that was looked up.
        EXPECT_EQ(model->calls().last().prompt,
                  c.text + u"\n\nAktuelle Suchergebnisse aus dem Internet (stütze dich nur darauf und nenne die "
                           u"Quelle):\nKeine Treffer gefunden."_s + chat.lang().hint());
    }
}

TEST_F(RouterBranchTest, AttachedFilesKeepTheWebOutButTextJobsStay) {
    // The router asks for a web search with a fitting query, so the attached file alone is the
    // reason that none takes place.
    routeAs(Art::aktuell, u"Wahl"_s);
    model->queueReply(u"Laut Datei …"_s);

    send(u"Wer hat die Wahl gewonnen?"_s, {pdf});

    EXPECT_TRUE(searchLines(last().tools).isEmpty());
    // The kind is stored as a plain answer, not as the router's choice, so the next message is not
    // taken for a follow-up to news.
    EXPECT_EQ(chat.lastRoutedArt(), Art::antwort);
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(RouterBranchTest, WithoutARoutingTheModelAnswersAndTheLastKindStays) {
    chat.setLastRoutedArt(Art::nachschlagen);
    model->queueError(GenerationError::Kind::decodingFailure);  // the router's request
    model->queueReply(u"Gut, danke."_s);

    send(u"Wie war dein Wochenende bisher so?"_s);

    EXPECT_EQ(last().text, u"Gut, danke."_s);
    // A failed routing does not overwrite the kind of the turn before; the earlier one is still
    // there for the next message.
    EXPECT_EQ(chat.lastRoutedArt(), Art::nachschlagen);
}

TEST_F(RouterBranchTest, ThingsToDoNearbyComeWithTheWeatherOutingsAndTheirSources) {
    // The stored result page has a placeholder in its links. It is filled with this server's
    // address, percent-encoded because it stands inside a link's query, so that the hits lead back
    // to loopback.
    const QString results = QString::fromUtf8(FixtureServer::fixtureFile(u"web/search-results.html"_s))
                                .replace(u"{origin}"_s, QString::fromUtf8(QUrl::toPercentEncoding(originOf(server))));
    // Matches one search term only, the place followed by two fixed words. Another term would find
    // no results here and fail the checks on the prompt and the source below.
    server.addRoute({.path = u"/html/"_s, .query = {{u"q"_s, u"Lund Ausflugsziele Veranstaltungen"_s}}, .body = results.toUtf8()});
    server.addRoute({.path = u"/seite/eins"_s, .body = FixtureServer::fixtureFile(u"web/page-prices.html"_s)});
    placeUserInLund();
    // The router calls this a plain answer. The wording of the question is what brings in weather
    // and outings.
    routeAs(Art::antwort);
    model->queueReply(u"Heute ist es sonnig. Geh radeln [Quelle: Verleih]."_s);

    const QStringList statuses = workingTextsDuring(u"Was kann ich heute unternehmen?"_s);

    EXPECT_EQ(statuses, (QStringList{u"Schaue nach dem Wetter …"_s, u"Suche im Internet …"_s}));
    // Checked at its beginning and its end, because the search results in between depend on the
    // fixture pages and the server's address.
    const QString prompt = model->calls().last().prompt;
    EXPECT_TRUE(prompt.startsWith(u"Was kann ich heute unternehmen?\n\nWohnort des Nutzers: Lund.\nEchtes Wetter:\n"
                                  u"Sonnig, 21 Grad.\n\nSuchergebnisse aus dem Internet:\n"_s))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(outingInstruction)) << prompt.toStdString();
    // The model's "[Quelle: Verleih]" is taken out of the sentence, and the address of the page
    // that was really read is put below the answer.
    EXPECT_EQ(last().text, u"Heute ist es sonnig. Geh radeln.\n\nQuelle: "_s + originOf(server) + u"/seite/eins"_s);
}

TEST_F(RouterBranchTest, ThingsToDoWithoutWebSearchOrWithoutAPlace) {
    struct Case {
        const char* name;
        bool placeKnown;
        QString promptEnd;
        QStringList statuses;
    };
    // With web search off the weather still comes from its worker, and the prompt ends in the same
    // instruction. Without a place there is nothing to look up: no status is shown, and the model
    // is told to ask for the home town.
    const Case cases[] = {
        {"web search off", true,
         u"\n\nWohnort des Nutzers: Lund.\nEchtes Wetter:\nSonnig, 21 Grad."_s + outingInstruction,
         {u"Schaue nach dem Wetter …"_s}},
        {"no place known", false,
         u"\n(Der Wohnort des Nutzers ist unbekannt. Frage kurz, wo er wohnt, und erfinde nichts.)"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        chat.setUseWeb(false);
        if (c.placeKnown)
            placeUserInLund();
        routeAs(Art::antwort);
        model->queueReply(u"Geh radeln [Quelle: Wetter]."_s);

        const QStringList statuses = workingTextsDuring(u"Was kann ich heute unternehmen?"_s);

        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(model->calls().last().prompt, u"Was kann ich heute unternehmen?"_s + c.promptEnd);
        // No page was read, so there is no address to put in, and the model's marker stays in the
        // text as it was written.
        EXPECT_EQ(last().text, u"Geh radeln [Quelle: Wetter]."_s);
        EXPECT_TRUE(server.received().isEmpty());
    }
}

TEST_F(RouterBranchTest, ThePlaceSearchFilterAnswersOnlyWhenItsWorkerTakesTheMessage) {
    routeAs(Art::suchfilter);
    // Takes the place of the filter, between the routing and the reply. Without a filter the turn
    // falls through to the model.
    model->queueError(GenerationError::Kind::guardrailViolation);  // no filter
    model->queueReply(u"Ich kenne keine Cafés in deiner Nähe."_s);
    send(u"Gibt es hier ein gutes Café mit WLAN?"_s);
    EXPECT_EQ(last().text, u"Ich kenne keine Cafés in deiner Nähe."_s);
    EXPECT_EQ(chat.lastRoutedArt(), Art::suchfilter);

    startOver();
    // Puts a fixed answer in the place of the search filter step. With skipUpdate off the turn
    // still updates the memory once, as checked below.
    claim(TurnStep::searchFilter, StepAnswer{.text = u"Café Lund, 300 m"_s, .claimed = false, .skipUpdate = false});
    // Just the routing is queued this time. The step answers before a filter or a reply is
    // requested, so nothing is left pending at the end.
    routeAs(Art::suchfilter);
    send(u"Gibt es hier ein gutes Café mit WLAN?"_s);
    EXPECT_EQ(last().text, u"Café Lund, 300 m"_s);
    EXPECT_EQ(chat.lastRoutedArt(), Art::suchfilter);
    EXPECT_EQ(memoryUpdates.size(), 1);
    EXPECT_EQ(model->pendingCount(), 0);
}
