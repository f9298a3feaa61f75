/*
 * Checks the archive of past chats: what is stored, what clearing removes, how a search picks
 * entries by time range and keywords, and how the memory tool hands that search to the model.
 * Entries take their date from a clock the tests can set, so a test first places exchanges in the
 * past and then searches as of the fixed today. Results are compared as whole strings, which pins
 * the date format, the order and the line breaks as well.
 */
#include "MemoryTesting.h"
#include "engine/ResearchLog.h"
#include "memory/ContextStore.h"
#include "memory/MemoryTool.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelSession.h"

#include <QJsonArray>

using namespace MemoryTesting;

namespace {
// Today is Wednesday 12 June 2024, 15:30 in Berlin.
class Archive : public MemoryTest {
protected:
    // Opened before the test body runs and, as a member of the derived class, destroyed before
    // anything the base class holds.
    std::unique_ptr<ContextStore> store = openStore();

    // The store dates an entry by the clock at the moment of archiving, so the clock is moved for
    // that one call. It must be set back, since a search counts its ranges from the same clock.
    void archiveAt(const QDateTime& moment, const QString& text) {
        const QDateTime today = now;
        now = moment;
        store->archive(text);
        now = today;
    }
};
}

TEST_F(Archive, KeepsTrimmedExchangesWithTheirDateAndIgnoresBlankOnes) {
    // Overwrites the file behind the open store's back, so that any save shows: a blank exchange
    // must leave the marker alone, a real one must replace it.
    folder.write("context.json", "marker");
    store->archive(" \n \t");
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(folder.read("context.json"), "marker");

    store->archive("\nNutzer: Wie warm wird es?\nKI: 21 Grad. ");
    ASSERT_EQ(store->entries().size(), 1);
    const MemoryEntry exchange = store->entries().first();
    EXPECT_EQ(exchange.kind, MemoryEntry::Kind::chat);
    EXPECT_EQ(exchange.text, "Nutzer: Wie warm wird es?\nKI: 21 Grad.");
    EXPECT_EQ(exchange.date, now);
    // An archived chat belongs to no window and carries no token count, unlike a note, which is
    // added to a window.
    EXPECT_EQ(exchange.windowID, std::nullopt);
    EXPECT_EQ(exchange.tokens, std::nullopt);
    EXPECT_NE(folder.read("context.json"), "marker");
}

TEST_F(Archive, ClearingTheArchiveKeepsEveryNote) {
    const ContextWindow core = *store->coreWindow();
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));
    store->archive("Nutzer: a\nKI: b");
    store->archive("Nutzer: c\nKI: d");

    store->clearChats();

    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().text, "Der Nutzer mag Tee");
}

// The entries sit on either side of each midnight. Seen from 12 June, the last week begins on 5
// June at 00:00, so 4 June 23:59 misses it by a minute; it runs up to and including today, while
// yesterday ends before 12 June 00:00.
TEST_F(Archive, EachTimeRangeStartsAtMidnightOfTheUsersDay) {
    // The oldest of six entries: a search shows five at most, so this one is missing even from the
    // range without a limit.
    archiveAt(berlin(2024, 6, 4, 20, 0), "Neun Tage: Tee");
    archiveAt(berlin(2024, 6, 4, 23, 59), "Acht Tage, spät: Tee");
    archiveAt(berlin(2024, 6, 5, 0, 0), "Sieben Tage: Tee");
    archiveAt(berlin(2024, 6, 11, 0, 0), "Gestern früh: Tee");
    archiveAt(berlin(2024, 6, 11, 23, 59), "Gestern spät: Tee");
    archiveAt(berlin(2024, 6, 12, 0, 0), "Heute früh: Tee");

    struct Case {
        Zeitraum range;
        QString result;
    };
    const Case cases[] = {
        {Zeitraum::heute, "[Mi. 12.6. 00:00] Heute früh: Tee"},
        {Zeitraum::gestern, "[Di. 11.6. 00:00] Gestern früh: Tee\n[Di. 11.6. 23:59] Gestern spät: Tee"},
        {Zeitraum::letzteWoche, "[Mi. 5.6. 00:00] Sieben Tage: Tee\n[Di. 11.6. 00:00] Gestern früh: Tee\n"
                                "[Di. 11.6. 23:59] Gestern spät: Tee\n[Mi. 12.6. 00:00] Heute früh: Tee"},
        {Zeitraum::alle, "[Di. 4.6. 23:59] Acht Tage, spät: Tee\n[Mi. 5.6. 00:00] Sieben Tage: Tee\n"
                         "[Di. 11.6. 00:00] Gestern früh: Tee\n[Di. 11.6. 23:59] Gestern spät: Tee\n"
                         "[Mi. 12.6. 00:00] Heute früh: Tee"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->search("", c.range), c.result) << toString(c.range).toStdString();
}

// A keyword matches inside words and in either case, so "Tee" finds "TEEKANNE", and one matching
// keyword is enough. If none matches, the whole range comes back instead of nothing.
TEST_F(Archive, KeywordsNarrowTheRangeOnlyWhenOneOfThemIsFound) {
    archiveAt(berlin(2024, 6, 12, 9, 0), "Nutzer: Wo liegt die TEEKANNE?\nKI: Im Schrank.");
    archiveAt(berlin(2024, 6, 12, 9, 5), "Nutzer: Wetter?\nKI: Sonnig.");
    archiveAt(berlin(2024, 6, 12, 9, 10), "Nutzer: Urlaub in Lund?\nKI: Gern.");

    const QString teapot = "[Mi. 12.6. 09:00] Nutzer: Wo liegt die TEEKANNE?\nKI: Im Schrank.";
    const QString holiday = "[Mi. 12.6. 09:10] Nutzer: Urlaub in Lund?\nKI: Gern.";
    const QString weather = "[Mi. 12.6. 09:05] Nutzer: Wetter?\nKI: Sonnig.";
    const QString everything = teapot + "\n" + weather + "\n" + holiday;
    struct Case {
        QString keywords;
        QString result;
    };
    // "ab in" shows that two-letter words are ignored: "in" stands in the Lund exchange and would
    // otherwise narrow the result to it. The double space in the first case must not act as an
    // empty keyword that matches everything.
    const Case cases[] = {
        {"Tee  Urlaub", teapot + "\n" + holiday},
        {"urlaub", holiday},
        {"ab in", everything},
        {"Schnee", everything},
        {"", everything},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->search(c.keywords, Zeitraum::heute), c.result) << c.keywords.toStdString();
}

TEST_F(Archive, ShowsTheLastFiveInStoredOrderWithAtMostThreeHundredCharactersEach) {
    for (int i = 1; i <= 6; ++i)
        archiveAt(berlin(2024, 6, 12, 8, i), QStringLiteral("Gespräch %1").arg(i));
    // Stored last but dated earliest. The 8 characters of "Nutzer: " and 492 letters make 500, so
    // a cut at 300 leaves 292 letters; the date in front is not counted.
    archiveAt(berlin(2024, 6, 12, 7, 0), "Nutzer: " + QString(492, u'ä'));

    // Splitting gives one line per entry only because none of these texts contains a line feed.
    const QStringList lines = store->search("", Zeitraum::alle).split('\n');

    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "[Mi. 12.6. 08:03] Gespräch 3");
    EXPECT_EQ(lines[3], "[Mi. 12.6. 08:06] Gespräch 6");
    EXPECT_EQ(lines[4], "[Mi. 12.6. 07:00] Nutzer: " + QString(292, u'ä')) << "not sorted by date; cut without a mark";
}

// The fallback for keywords without a match stays inside the range: the exchange from two days ago
// is not offered for today or yesterday. The note about tea does not turn up either, as the search
// covers chats and not notes.
TEST_F(Archive, AnEmptyRangeFindsNothingWhateverTheKeywords) {
    archiveAt(berlin(2024, 6, 10, 9, 0), "Nutzer: Tee?\nKI: Ja.");
    const ContextWindow core = *store->coreWindow();
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));

    EXPECT_EQ(store->search("Tee", Zeitraum::heute), "Nichts gefunden.");
    EXPECT_EQ(store->search("", Zeitraum::gestern), "Nichts gefunden.");
}

TEST_F(Archive, TheToolLogsItsSearchBeforeAnswering) {
    archiveAt(berlin(2024, 6, 1, 9, 0), "Nutzer: Urlaub in Lund?\nKI: Gern.");
    auto log = std::make_shared<ResearchLog>();
    MemoryTool tool(log, *store);

    EXPECT_EQ(tool.name(), "gedaechtnis");
    const QString found = TestTasks::wait(tool.call({{"stichwort", "Urlaub"}, {"zeitraum", "alle"}}));
    const QString nothing = TestTasks::wait(tool.call({{"stichwort", ""}, {"zeitraum", "gestern"}}));

    EXPECT_EQ(found, "[Sa. 1.6. 09:00] Nutzer: Urlaub in Lund?\nKI: Gern.");
    EXPECT_EQ(nothing, "Nichts gefunden.");
    // Each search leaves a line with its range and keywords, even one that found nothing; with
    // empty keywords the line ends in the space after the slash.
    EXPECT_EQ(log->entries(), (QStringList{"Archiv: alle / Urlaub", "Archiv: gestern / "}));
}

// One case each for an unknown range, a missing range and a keyword of the wrong type. The log
// must stay empty, so the arguments have to be decoded before the search is logged.
TEST_F(Archive, TheToolRejectsArgumentsOutsideItsSchema) {
    auto log = std::make_shared<ResearchLog>();
    MemoryTool tool(log, *store);
    const QJsonObject invalid[] = {
        {{"stichwort", "Tee"}, {"zeitraum", "morgen"}},
        {{"stichwort", "Tee"}},
        {{"stichwort", 3}, {"zeitraum", "alle"}},
    };
    for (const QJsonObject& arguments : invalid) {
        try {
            TestTasks::wait(tool.call(arguments));
            // Without this line a call that returns normally would pass unnoticed. It records the
            // failure and lets the remaining cases run.
            ADD_FAILURE() << "accepted " << QJsonDocument(arguments).toJson().toStdString();
        } catch (const GenerationError& error) {
            EXPECT_EQ(error.kind(), GenerationError::Kind::decodingFailure);
        }
    }
    EXPECT_TRUE(log->entries().isEmpty());
}

// Runs the full round: the model asks for the tool, the session calls it and hands back the
// result, and the model then answers.
TEST_F(Archive, TheModelCallsTheToolWithTheTimeRangesAsAChoice) {
    archiveAt(berlin(2024, 6, 11, 18, 0), "Nutzer: Tee oder Kaffee?\nKI: Tee.");
    auto log = std::make_shared<ResearchLog>();
    auto tool = std::make_shared<MemoryTool>(log, *store);
    model->setAvailability(ModelAvailability::available());
    // The queue is used up in order, so the tool call has to be queued before the final reply.
    model->queueToolCall("gedaechtnis", {{"stichwort", "Tee"}, {"zeitraum", "gestern"}});
    model->queueReply("Gestern ging es um Tee.");
    LanguageModelSession session(SystemLanguageModel::defaultModel(), {tool}, "Hilf.");

    const QString answer = TestTasks::wait(session.respond("Worüber haben wir gestern gesprochen?"));

    EXPECT_EQ(answer, "Gestern ging es um Tee.");
    // Entry 3 of the transcript holds what the tool returned, the same text a direct search would
    // give.
    EXPECT_EQ(session.transcript().entries[3].text, "[Di. 11.6. 18:00] Nutzer: Tee oder Kaffee?\nKI: Tee.");
    EXPECT_EQ(log->entries(), QStringList{"Archiv: gestern / Tee"});
    const QJsonObject range = tool->parameters()["properties"].toObject()["zeitraum"].toObject();
    // The model may choose only from these names, so they must match the strings the tool accepts
    // when it is called.
    EXPECT_EQ(range["enum"].toArray(), (QJsonArray{"heute", "gestern", "letzteWoche", "alle"}));
    EXPECT_EQ(model->calls().first().toolNames, QStringList{"gedaechtnis"});
}

// Only the long question is shortened, and here the cut is marked with "[…]"; the reply after it
// stays whole. This happens when the exchange is stored, apart from the 300 characters a search
// shows.
TEST_F(Archive, ALongPasteIsArchivedShortenedSoTheFileStaysReadable) {
    const QString paste(122'434, u'x');

    store->archive(ContextStore::exchange(paste, "Zusammengefasst: lauter x."));

    const QString archived = store->entries().first().text;
    EXPECT_LT(archived.size(), 10'000);
    EXPECT_TRUE(archived.startsWith("Nutzer: xxxx"));
    EXPECT_TRUE(archived.endsWith("x […]\nKI: Zusammengefasst: lauter x."));
    EXPECT_EQ(ContextStore::exchange("Wie spät?", "Zehn."), "Nutzer: Wie spät?\nKI: Zehn.") << "short ones stay whole";
}
