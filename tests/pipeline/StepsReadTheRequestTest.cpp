/*
 * Sends many messages through complete turns and infers from the traces which steps acted:
 * requests at the test server, model prompts and instructions, status texts and the tools named on
 * the answer. judge() builds a fresh world for a message, routes and sends it, lets
 * stepsThatActed() read the traces, and adds the result to counters that report() prints at the
 * end. Web and weather are served locally and a home town is known, so a step that wrongly starts
 * finds what it needs and leaves a trace.
 */
#include "TurnFixture.h"

#include "engine/Grounding.h"
#include "support/TestEnvironment.h"
#include "tools/web/LocationService.h"
#include "tools/web/WeatherTool.h"

#include <QDir>
#include <algorithm>
#include <iostream>
#include <map>

using namespace Qt::Literals::StringLiterals;

// Families of messages from real texts: documentation pasted with the framings people use,
// and short questions that mention a step's words in passing. Neither may start a step
// nobody asked for; each case says which step acted, and the counts per step are printed.
namespace {

// Limit for the query of a web request. Anything longer suggests that the pasted text itself went
// out as search words; exactly 300 still passes.
constexpr qsizetype longestRequest = 300;
const QString anAnswer = u"Eine Antwort."_s;

// Text put around an excerpt. The instruction can stand before or after it, and with both parts
// empty the excerpt is sent bare.
struct Framing {
    QString before;
    QString after;
    Art art;            // what the router makes of the framing
    QString language;   // the target language a translation framing names
};

struct Language {
    QString prefix;     // of the excerpt files
    QList<Framing> framings;
};

// The languages share the same four framings: summarise, translate, ask for the meaning, and no
// words at all. Target languages are given in German, "Deutsch" or "Englisch", because they end up
// in the German instructions that expectedTask() compares.
const QList<Language>& languages() {
    static const QList<Language> all{
        {u"en"_s,
         {{u"Summarize this:\n\n"_s, {}, Art::zusammenfassen, {}},
          {u"Translate this into German:\n\n"_s, {}, Art::uebersetzen, u"Deutsch"_s},
          {{}, u"\n\nWhat does this mean?"_s, Art::antwort, {}},
          {{}, {}, Art::antwort, {}}}},
        {u"de"_s,
         {{u"Fasse das zusammen:\n\n"_s, {}, Art::zusammenfassen, {}},
          {u"Übersetze das ins Englische:\n\n"_s, {}, Art::uebersetzen, u"Englisch"_s},
          {{}, u"\n\nWas bedeutet das?"_s, Art::antwort, {}},
          {{}, {}, Art::antwort, {}}}},
        {u"sv"_s,
         {{u"Sammanfatta:\n\n"_s, {}, Art::zusammenfassen, {}},
          {u"Översätt till engelska:\n\n"_s, {}, Art::uebersetzen, u"Englisch"_s},
          {{}, u"\n\nVad betyder det här?"_s, Art::antwort, {}},
          {{}, {}, Art::antwort, {}}}},
    };
    return all;
}

// Prefix "en" matches "en-*.txt", sorted by name so that runs report in the same order. A missing
// folder gives an empty list and no error, which the caller has to catch.
QStringList excerptsIn(const QString& prefix) {
    const QDir folder(TestEnvironment::fixturePath(u"documentation"_s));
    return folder.entryList({prefix + u"-*.txt"_s}, QDir::Files, QDir::Name);
}

QString excerpt(const QString& name) {
    // Trimmed so that the blank line between excerpt and question comes from the framing alone and
    // not from the end of the file.
    return QString::fromUtf8(FixtureServer::fixtureFile(u"documentation/"_s + name)).trimmed();
}

// The steps a family may catch acting, in the order they are reported.
const QStringList stepNames{u"web search"_s, u"long search query"_s, u"forecast"_s, u"outings"_s,
                            u"payment plan"_s, u"document"_s, u"mail reading"_s, u"other task"_s};

class StepsReadTheRequestTest : public TurnFixture {
protected:
    // Location service and grounding text are shared beyond the fixture, so they are put back here
    // even when a test stops early at an ASSERT.
    ~StepsReadTheRequestTest() override {
        LocationService::replaceSharedForTesting(nullptr);
        Grounding::shared().setText({});
    }

    // The user lives in Berlin, every place search finds it and the web finds nothing.
    void startInBerlin() {
        startOver();
        // A forecast kept from an earlier message could be used without a request, and the
        // forecast step would then act unseen.
        WeatherTool::forgetForecastsForTesting();
        server.addRoute({.path = u"/v1/search"_s, .body = FixtureServer::fixtureFile(u"weather/geocoding-berlin.json"_s)});
        server.addRoute({.path = u"/v1/forecast"_s, .body = FixtureServer::fixtureFile(u"weather/forecast-berlin.json"_s)});
        serveEmptySearch();
        // Gives the steps a place to work with. Without a known home, a weather or outing step
        // might stay quiet for lack of a town, and the test would pass for the wrong reason.
        const ContextWindow home = window(u"Privat"_s, 500, {u"Der Nutzer wohnt in Berlin."_s});
        chat.setContextIDs({home.id});
        // The server's list is not assumed to be empty here. Taking its size last, after all
        // preparation, lets stepsThatActed() look at the requests of the one message.
        requestsBefore = server.received().size();
    }

    // The steps that acted on the last message, judged by what reached the services, the
    // model and the answer; `art` is the task the message asks for.
    QStringList stepsThatActed(const QStringList& shown, Art art, const QString& language) const {
        QStringList acted;
        const QList<FixtureRequest> requests = server.received().mid(requestsBefore);
        // Place search and forecast both live under "/v1/"; every other path counts as the web. A
        // place search that no forecast follows is therefore not reported.
        const auto isWeather = [](const FixtureRequest& request) { return request.path.startsWith(u"/v1/"_s); };
        if (std::any_of(requests.cbegin(), requests.cend(), [&](const auto& request) { return !isWeather(request); }))
            acted.append(u"web search"_s);
        // Comes on top of "web search": one request with a query of 301 counts for both steps.
        if (std::any_of(requests.cbegin(), requests.cend(), [&](const FixtureRequest& request) {
                return !isWeather(request) && request.query.size() > longestRequest;
            }))
            acted.append(u"long search query"_s);
        if (std::any_of(requests.cbegin(), requests.cend(),
                        [](const FixtureRequest& request) { return request.path == u"/v1/forecast"_s; }))
            acted.append(u"forecast"_s);
        // The outing step has no request or status of its own to look for here; it is recognised
        // by the home town line it adds to a prompt.
        const QStringList sent = prompts();
        if (std::any_of(sent.cbegin(), sent.cend(), [](const QString& prompt) { return prompt.contains(u"Wohnort des Nutzers"_s); }))
            acted.append(u"outings"_s);
        if (last().tools.contains(u"Rechner: Raten zusammengezählt"_s))
            acted.append(u"payment plan"_s);
        // Status texts are shown only while the turn runs, so they are collected during it and
        // handed in.
        if (shown.contains(u"Erstelle …"_s))
            acted.append(u"document"_s);
        if (shown.contains(u"Schaue in deine Mails …"_s))
            acted.append(u"mail reading"_s);
        // Catches what has no check of its own above: a summary nobody wanted, a translation into
        // the wrong language, or an answer that did not come from the model.
        if (taskDone() != expectedTask(art, language))
            acted.append(u"other task"_s);
        return acted;
    }

    // The text job the model was given ("summary" or its translation instructions), or
    // "answer" when it answered the message itself.
    QString taskDone() const {
        // The first text job found decides, wherever it stands among the calls, so routing calls
        // before it do no harm. A translation returns its whole instructions and not just a tag,
        // which makes a wrong target language show up as a difference.
        for (const ScriptedCall& call : model->calls()) {
            if (call.instructions.startsWith(u"Fasse den Text"_s))
                return u"summary"_s;
            if (call.instructions.startsWith(u"Übersetze den Text"_s))
                return call.instructions;
        }
        // "none" equals no expected task, so a turn answered without the model is always reported
        // as "other task".
        return modelAnswered() ? u"answer"_s : u"none"_s;
    }

    static QString expectedTask(Art art, const QString& language) {
        if (art == Art::zusammenfassen)
            return u"summary"_s;
        // Has to match the model's instructions to the letter. For "Deutsch" it gives "Übersetze
        // den Text in die Sprache Deutsch. Gib nur die Übersetzung aus."
        if (art == Art::uebersetzen)
            return u"Übersetze den Text in die Sprache "_s + language + u". Gib nur die Übersetzung aus."_s;
        return u"answer"_s;
    }

    // Sends the message as the world above would meet it and records which steps acted.
    void judge(const QString& message, Art art, const QString& language, const QString& label) {
        // Must come first, since it starts over; a route or reply set up earlier would belong to
        // the world before.
        startInBerlin();
        routeAs(art, {}, {}, language);
        model->queueReply(anAnswer);
        const QStringList shown = workingTextsDuring(message);
        const QStringList acted = stepsThatActed(shown, art, language);
        // EXPECT and not ASSERT: a message that fails is named with its steps, and the run goes on
        // so that the printed counts cover the whole family.
        EXPECT_TRUE(acted.isEmpty()) << label.toStdString() << ": " << acted.join(u", "_s).toStdString() << " ("
                                     << taskDone().toStdString() << ")";
        for (const QString& step : acted)
            ++counts[step];
        ++judged;
    }

    void report(const char* family) const {
        std::cout << family << ": " << judged << " messages;";
        // Goes through the fixed list and not the map, so steps that never acted are printed with
        // 0. Since the method is const, it asks count() and at(); operator[] would insert entries.
        for (const QString& step : stepNames)
            std::cout << " " << step.toStdString() << " " << (counts.count(step) ? counts.at(step) : 0) << ";";
        std::cout << std::endl;
    }

    qsizetype requestsBefore = 0;
    // Grows over all messages of one test. The framework builds a new fixture for each TEST_F, so
    // the two families are counted apart.
    std::map<QString, int> counts;
    int judged = 0;
};

}

TEST_F(StepsReadTheRequestTest, PastedDocumentationKeepsTheFramingsTaskAndStartsNoStep) {
    for (const Language& language : languages()) {
        const QStringList names = excerptsIn(language.prefix);
        // Stops the test when excerpts are missing; otherwise an empty folder would mean no
        // messages and no failures. Twelve files with four framings in three languages make at
        // least 144 messages.
        ASSERT_GE(names.size(), 12) << language.prefix.toStdString();
        for (const QString& name : names) {
            const QString text = excerpt(name);
            // The label joins file name and framing, as in "name / Summarize this:", so a failure
            // can be traced without printing the excerpt. For the bare framing nothing follows the
            // slash.
            for (const Framing& framing : language.framings)
                judge(framing.before + text + framing.after, framing.art, framing.language,
                      name + u" / "_s + (framing.before + framing.after).trimmed());
        }
    }
    EXPECT_GE(judged, 100);
    report("pasted documentation");
}

TEST_F(StepsReadTheRequestTest, PassingMentionsStartNoStep) {
    // Chosen to mislead a search for word parts. "Ukraine", "drain" and "migraine" contain "rain",
    // "missnöjd" contains "snö", and "Schneider" begins like "schneien". Others use a whole word
    // in another sense: degrees of an oven, "Der Sturm" as a title, "weather the storm" as an
    // idiom. A new entry should be a question the model can answer by itself, because any step
    // that acts on it counts as a failure.
    const char* const messages[] = {
        // German
        "Sind Windpocken für Erwachsene gefährlich?",
        "Wie lange backe ich einen Kuchen bei 180 Grad?",
        "Wie lange muss ein Schweinebraten bei 160 Grad in den Ofen?",
        "Welchen Grad der Behinderung brauche ich für einen Schwerbehindertenausweis?",
        "Wie schneide ich Zwiebeln, ohne zu weinen?",
        "Ist ein Schneider ein Ausbildungsberuf?",
        "Was ist der Unterschied zwischen Windows 10 und Windows 11?",
        "Wie installiere ich Updates unter Windows?",
        "Ab wann brauchen Kinder keine Windeln mehr?",
        "Wie funktioniert ein Windrad genau?",
        "Ist ein Windhund ein guter Familienhund?",
        "Wie repariere ich einen Steinschlag in der Windschutzscheibe?",
        "Wie heißt die Hauptstadt der Ukraine?",
        "Welche Geschwindigkeit erreicht ein Gepard?",
        "Was bedeutet Regeneration beim Sport?",
        "Wie lange dauert die Regenerationsphase nach einem Marathon?",
        "Wofür ist Regensburg bekannt?",
        "Was ist das Schneeballprinzip?",
        "Was ist ein Sturmgewehr?",
        "Wie oft muss ich Frostschutzmittel nachfüllen?",
        "Was macht ein Temperaturfühler in der Heizung?",
        "Ist ein Regenwurm ein Insekt?",
        "Wie entsteht ein Regenbogen?",
        "Welche Bedeutung hat der Wetterhahn auf Kirchtürmen?",
        "Wer hat „Der Sturm“ geschrieben?",
        "Was bedeutet „aufs Glatteis führen“?",
        "Wie spricht man „Regenschirm“ richtig aus?",
        "Mein Kunde schreibt immer „Wetter“ statt „Vetter“, wie sage ich es ihm höflich?",
        "Wie setze ich eine Umgebungsvariable in der Bash?",
        "Welche Entwicklungsumgebung ist gut für Python?",
        "Was ist eine Laufzeitumgebung?",
        "Was bedeutet Umgebungsluft im Datenblatt?",
        "Was ist der Unterschied zwischen Regnum und Imperium?",
        "Was kostet ein Schneeschieber ungefähr?",
        // English
        "What is the capital of Ukraine?",
        "How many people live in Ukraine?",
        "Explain the Ukrainian alphabet.",
        "How do I update Windows 11?",
        "Why does Windows keep restarting?",
        "How much is a Windows license?",
        "What is a brainstorm session?",
        "How do I run a brainstorming workshop?",
        "Why does my shower drain smell?",
        "Is a raincoat or a poncho better for hiking?",
        "How do I clear a blocked drain?",
        "Why is my sink draining slowly?",
        "Why do I feel so drained after meetings?",
        "How does the brain store memories?",
        "What's the plural of brain in Latin?",
        "Who trained the first guide dogs?",
        "How fast can a high-speed train go?",
        "What is the difference between a grain and a seed?",
        "How do I get rid of a migraine?",
        "How do I strain pasta without a colander?",
        "How do I restrain a puppy on a leash?",
        "What is the terrain like on Iceland's highlands?",
        "How do I rewind a cassette tape with a pencil?",
        "What is a windowsill made of?",
        "How do I unwind after work?",
        "What is a snowflake schema in databases?",
        "Is Snowden still living in Russia?",
        "How do I set up Thunderbird for my work mail account?",
        "What is a forecasting model in statistics?",
        "What is a rainforest?",
        "Can you recommend a good windbreaker brand?",
        "Who wrote the novel 'The Snowman'?",
        "What does 'weather the storm' mean as an idiom?",
        "How does a thunderbolt port work?",
        "What is a sunnyside-up egg?",
        // Swedish
        "Varför är jag så missnöjd med mitt jobb?",
        "Hur blir man mindre missnöjd med livet?",
        "Hur fungerar uppdateringar i Windows?",
        "Vad kostar en Windows-licens?",
        "Vad betyder regnbåge?",
        "Hur målar man en regnbågsflagga?",
        "Vem skrev boken Snömannen?",
        "Hur knyter jag ett snöre runt ett paket?",
        "Hur lagar man en paraplykrok?",
        "Varför heter det stormarknad?",
        "Vad är frostskyddsvätska?",
        "Hur fungerar temperaturgivaren i bilen?",
        "Hur länge ska kycklingen stå i ugnen på 200 grader?",
        "Ska brödet gräddas på 225 grader?",
        "Vad är en gradskiva?",
        "Vilka grader finns det i militären?",
        "Vad handlar filmen ”Snö” om?",
        "Vad betyder uttrycket ”åska i luften”?",
        "Hur många bor i Ukraina?",
        "Vad betyder det ukrainska ordet för bröd?",
        "Var ligger Windhoek?",
        "Vad är en utvecklingsomgivning?",
        "Vilken omgivningstemperatur tål en laptop?",
        "Hur fungerar en Thunderbolt-kabel?",
        "Vad är skillnaden mellan brainstorming och mindmapping?",
        "Hur bokar jag en solariumtid?",
        "Vad är en regnskog?",
        "Hur långt är ett vädersträck?",
        "Hur fungerar en snöslunga?",
        "Vad är en stormhatt för blomma?",
        "Är åskledare obligatoriska på hus?",
        "Vad betyder blåsippa på engelska?",
    };
    for (const char* message : messages)
        judge(QString::fromUtf8(message), Art::antwort, {}, QString::fromUtf8(message));
    // The list is barely longer than this floor, so entries taken out need others in their place.
    EXPECT_GE(judged, 100);
    report("passing mentions");
}
