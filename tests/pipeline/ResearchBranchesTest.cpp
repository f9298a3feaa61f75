/*
 * Calls the two research branches, web search and Wikipedia, directly and without a chat turn
 * around them. Each takes a request, a switch and a callback for the status text, and returns
 * either the whole prompt with the findings under a heading or nothing, which leaves the prompt as
 * it was. Loopback replies without hits keep the findings to one known sentence. The tests also
 * watch the status texts, the log and the server to see that a skipped branch leaves no trace.
 */
#include "pipeline/ResearchBranches.h"
#include "engine/Lang.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString webHeading =
    u"\n\nAktuelle Suchergebnisse aus dem Internet (stütze dich nur darauf und nenne die Quelle):\n"_s;
const QString wikiHeading =
    u"\n\nAuszug aus Wikipedia (stütze dich nur darauf, nenne die Quelle und sage, wenn die Angabe fehlt):\n"_s;

using Branch = QCoro::Task<std::optional<QString>> (*)(ResearchBranches::Request, bool, ResearchBranches::ShowStatus);

class ResearchBranchesTest : public ::testing::Test {
protected:
    // Both searches are served with empty results, so a branch that runs ends in "Keine Treffer
    // gefunden." and has no pages to fetch.
    ResearchBranchesTest() {
        server.addRoute({.path = u"/html/"_s, .body = FixtureServer::fixtureFile(u"web/search-empty.html"_s)});
        server.addRoute({.path = u"/w/api.php"_s, .body = FixtureServer::fixtureFile(u"web/wiki-search-empty.json"_s)});
    }
    // The preferred languages are set for the whole process, so they are handed back after each
    // test, also after one that failed.
    void TearDown() override { Lang::setPreferredLanguagesForTesting(std::nullopt); }

    // Text and query differ on purpose, so the tests can tell which of the two was searched. The
    // log is shared with the test, which reads what the branch wrote into it.
    ResearchBranches::Request request(const QString& query) const {
        return {.text = u"Wie teuer ist ein Fahrrad in Lübeck?"_s,
                .query = query,
                .topic = u"Preis"_s,
                .log = log,
                .services = loopbackWebServices(server)};
    }
    // Blocks until the coroutine has finished, so the collected status texts are complete when
    // this returns.
    std::optional<QString> take(Branch branch, const QString& query, bool on) {
        return QCoro::waitFor(branch(request(query), on, [this](const QString& status) { statuses.append(status); }));
    }

    FixtureServer server;
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
    QStringList statuses;
};

}

TEST_F(ResearchBranchesTest, SwitchedOffFetchesNothingAndKeepsThePrompt) {
    for (Branch branch : {Branch(ResearchBranches::webSearch), Branch(ResearchBranches::wikipedia)}) {
        // No value means that the caller keeps its prompt. An empty string would be a different
        // result.
        EXPECT_EQ(take(branch, u"fahrrad lübeck preis"_s, false), std::nullopt);
    }
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(log->entries().isEmpty());
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ResearchBranchesTest, PutWhatTheToolSaidUnderTheirHeading) {
    struct Case {
        const char* name;
        Branch branch;
        QString language;
        QString heading;
        QString status;
        QString logLine;  // Wikipedia is always asked in German
    };
    // The language changes the status text only. The heading stays German, and Wikipedia is logged
    // with "(de)" although the interface is set to en-GB. The topic appears in the Wikipedia line
    // but not in the web search line.
    const Case cases[] = {
        {"web search", ResearchBranches::webSearch, u"sv-SE"_s, webHeading, u"Söker på webben …"_s,
         u"Websuche: Lübeck Fahrradverleih"_s},
        {"wikipedia", ResearchBranches::wikipedia, u"en-GB"_s, wikiHeading, u"Looking it up on Wikipedia …"_s,
         u"Suche (de): Lübeck Fahrradverleih / Thema: Preis"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lang::setPreferredLanguagesForTesting(QStringList{c.language});
        // Status texts and log collect across calls, so both are emptied before each case is
        // compared with a list of one.
        statuses.clear();
        log->clear();
        EXPECT_EQ(take(c.branch, u"Lübeck Fahrradverleih"_s, true),
                  u"Wie teuer ist ein Fahrrad in Lübeck?"_s + c.heading + u"Keine Treffer gefunden."_s);
        EXPECT_EQ(statuses, QStringList{c.status});
        EXPECT_EQ(log->entries(), QStringList{c.logLine});
    }
}

TEST_F(ResearchBranchesTest, WithoutARouterQueryTheMessageIsSearched) {
    Lang::setPreferredLanguagesForTesting(QStringList{u"de-DE"_s});
    // With no query the message itself becomes the search term, whole and unshortened, in both
    // branches.
    take(ResearchBranches::webSearch, QString(), true);
    take(ResearchBranches::wikipedia, QString(), true);
    EXPECT_EQ(statuses, (QStringList{u"Suche im Internet …"_s, u"Schlage in Wikipedia nach …"_s}));
    EXPECT_EQ(log->entries(), (QStringList{u"Websuche: Wie teuer ist ein Fahrrad in Lübeck?"_s,
                                           u"Suche (de): Wie teuer ist ein Fahrrad in Lübeck? / Thema: Preis"_s}));
}

TEST_F(ResearchBranchesTest, ATermLongerThanARequestIsNeverSent) {
    // 16 characters before 290 more make 306, just over the 300 that the end of this test still
    // lets through.
    const QString pasted = u"Summarize this: "_s + QString(290, u'x');
    for (Branch branch : {Branch(ResearchBranches::webSearch), Branch(ResearchBranches::wikipedia)}) {
        // The long text comes in once as the message without a query and once as the query of a
        // short message. In the second case "Kurz?" is not searched instead; the branch gives up.
        for (const auto& [text, query] : {std::pair{pasted, QString()}, std::pair{u"Kurz?"_s, pasted}}) {
            const ResearchBranches::Request longOne{.text = text, .query = query, .log = log,
                                                   .services = loopbackWebServices(server)};
            EXPECT_EQ(QCoro::waitFor(branch(longOne, true, [this](const QString& s) { statuses.append(s); })),
                      std::nullopt);
        }
    }
    // The length is checked before anything becomes visible: no status, no log line and no
    // request.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(log->entries().isEmpty());
    EXPECT_TRUE(server.received().isEmpty());

    // Exactly 300 characters are still searched, which fixes the limit from the other side.
    const QString longest = QString(300, u'x');
    EXPECT_NE(take(ResearchBranches::webSearch, longest, true), std::nullopt);
}
