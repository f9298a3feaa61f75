/*
 * Checks the prompt the model gets when a question names a web page, and the line this leaves in
 * the research log. promptAfterReading is tested on given page text: enough text yields a prompt
 * with the page, too little or none a prompt that says the page could not be loaded. run is tested
 * against a local server and has to lead to the same two outcomes.
 */
#include "pipeline/WebPageStep.h"
#include "engine/Lang.h"
#include "support/FixtureServer.h"
#include "support/LoopbackWebServices.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString question = u"Was kostet das Brot auf https://www.baeckerei-hansen.example/angebot?tag=mo ?"_s;
const QUrl address(u"https://www.baeckerei-hansen.example/angebot?tag=mo"_s);
const QString instruction = u"\n(Antworte nur anhand dieses Webseiten-Inhalts. Verwechsle die Seite nicht mit anderen "
                            u"Firmen oder Namen. Steht etwas nicht darin, sage das.)"_s;

// The page is introduced by its host alone, without path or query, and the instruction comes last,
// after the page text.
QString readPrompt(const QString& page) {
    return question + u"\n\nInhalt der Webseite www.baeckerei-hansen.example:\n"_s + page + instruction;
}

QString failedPrompt(const QString& host) {
    return question + u"\n(Die Webseite "_s + host +
           u" konnte nicht geladen werden. Sage das und rate nicht, was darauf steht.)"_s;
}

class WebPageStepTest : public ::testing::Test {
protected:
    // The preferred languages are set for the whole process, so a test that changes them must not
    // pass its choice on to the next.
    void TearDown() override { Lang::setPreferredLanguagesForTesting(std::nullopt); }

    ResearchLog log;
};

}

TEST_F(WebPageStepTest, MoreThan80CharactersCountAsARead) {
    Lang::setPreferredLanguagesForTesting(QStringList{u"de-DE"_s});
    // The two lengths sit on either side of the limit: 80 characters still count as a page that
    // could not be read, 81 as one that was.
    const QString eighty(80, u'x');
    const QString eightyOne(81, u'x');
    struct Case {
        const char* name;
        std::optional<QString> page;
        QString prompt;
        QString logLine;
    };
    const Case cases[] = {
        {"81 characters", eightyOne, readPrompt(eightyOne), u"Seite gelesen: "_s + address.toString()},
        {"80 characters", eighty, failedPrompt(u"www.baeckerei-hansen.example"_s),
         u"Fehler: "_s + address.toString() + u" nicht erreichbar"_s},
        {"nothing readable", std::nullopt, failedPrompt(u"www.baeckerei-hansen.example"_s),
         u"Fehler: "_s + address.toString() + u" nicht erreichbar"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_EQ(WebPageStep::promptAfterReading(question, address, c.page, log), c.prompt);
        // One attempt writes exactly one line. The log is cleared before each case, so lines
        // cannot add up.
        EXPECT_EQ(log.entries(), QStringList{c.logLine});
    }
}

TEST_F(WebPageStepTest, OnlyTheFailureLineFollowsTheInterfaceLanguage) {
    const std::pair<QString, QString> cases[] = {
        {u"de-DE"_s, u"nicht erreichbar"_s}, {u"en-GB"_s, u"not reachable"_s}, {u"sv-SE"_s, u"inte nåbar"_s}};
    for (const auto& [language, word] : cases) {
        SCOPED_TRACE(language.toStdString());
        Lang::setPreferredLanguagesForTesting(QStringList{language});
        log.clear();
        // The returned prompts are ignored here. The log gets a failed attempt first and a
        // successful one second, and "Seite gelesen" stays German under each of the three
        // languages.
        WebPageStep::promptAfterReading(question, address, std::nullopt, log);
        WebPageStep::promptAfterReading(question, address, QString(100, u'x'), log);
        EXPECT_EQ(log.entries(), (QStringList{u"Fehler: "_s + address.toString() + u" "_s + word,
                                              u"Seite gelesen: "_s + address.toString()}));
    }
}

TEST_F(WebPageStepTest, ALongPageIsCutToThePassagesThatFitTheQuestion) {
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(u"Zeile %1 über Öffnungszeiten, Lieferungen und den Wochenmarkt am Rathausplatz."_s.arg(i));
    // The line that answers the question stands last, behind more than 4,600 characters of other
    // text. Keeping just the beginning of the page would lose it.
    lines.append(u"Das Brot kostet 4,20 Euro, das Roggenbrot 4,80 Euro und Brötchen 0,45 Euro."_s);
    const QString page = lines.join(u'\n');
    // Stops the test if the page is too short, since the checks below mean something only when
    // there is a need to cut.
    ASSERT_GT(page.size(), 3500);

    const QString prompt = WebPageStep::promptAfterReading(question, address, page, log);
    EXPECT_TRUE(prompt.contains(u"Das Brot kostet 4,20 Euro"_s)) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(page));
    EXPECT_TRUE(prompt.endsWith(instruction));
}

TEST_F(WebPageStepTest, ReadsTheSiteNamedInTheMessage) {
    FixtureServer server;
    server.addRoute({.path = u"/angebot"_s, .body = FixtureServer::fixtureFile(u"web/page-prices.html"_s)});
    // run takes the log as a shared pointer, so this one hides the plain log of the fixture.
    auto log = std::make_shared<ResearchLog>();
    const QUrl page = server.url(u"/angebot"_s);
    const QUrl missing = server.url(u"/weg"_s);

    // The fixture server listens on the loopback address, so the policy has to allow it. waitFor
    // blocks until the coroutine is done, and the log can be read right after.
    const QString read = QCoro::waitFor(
        WebPageStep::run(question, page, log, AddressPolicy::outsideAllowingLoopbackForTests()));
    EXPECT_TRUE(read.startsWith(question + u"\n\nInhalt der Webseite 127.0.0.1:\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"Der Preis für ein Citybike beträgt 12 Euro am Tag"_s)) << read.toStdString();

    const QString failed = QCoro::waitFor(
        WebPageStep::run(question, missing, log, AddressPolicy::outsideAllowingLoopbackForTests()));
    EXPECT_EQ(failed, failedPrompt(u"127.0.0.1"_s));
    EXPECT_EQ(log->entries().value(0), u"Seite gelesen: "_s + page.toString());
    // Only the start of the line is compared, because no interface language is set here and the
    // word after the address depends on it.
    EXPECT_TRUE(log->entries().value(1).startsWith(u"Fehler: "_s + missing.toString() + u" "_s));
}
