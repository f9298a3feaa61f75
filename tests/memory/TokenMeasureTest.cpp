/*
 * Pins down what a text costs in tokens and when that cost is stored with a note. Without a model
 * the cost is an estimate from the number of characters; with one it is the model's count plus
 * two. A stored count takes precedence over both, and backfillTokens gives the notes that lack one
 * their count. The last test changes the store while a backfill is still counting.
 */
#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"

using namespace MemoryTesting;

namespace {
class TokenMeasure : public MemoryTest {};

QString characters(int n) {
    return QString(n, u'x');
}
}

TEST_F(TokenMeasure, EstimateIsCharactersOverFourPointEightRoundedUpPlusTwo) {
    struct Case {
        QString text;
        int tokens;
    };
    // These texts look like one character each but take several UTF-16 units: the family 11, the
    // flag 4, the decomposed e 2. The estimate goes by visible characters, so five flags cost
    // ceil(5 / 4.8) + 2 = 4, where their 20 units would give 7.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const QString flag = QString::fromUtf8("\U0001F1F8\U0001F1EA");
    const QString decomposedE = QString::fromUtf8("e\u0301");
    const Case cases[] = {
        {"", 2},
        {characters(1), 3},
        {characters(4), 3},
        {characters(5), 4},
        {characters(9), 4},
        {characters(24), 7},
        {characters(25), 8},
        {characters(480), 102},
        {family, 3},
        {flag.repeated(5), 4},
        {decomposedE.repeated(5), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextStore::estimateTokens(c.text), c.tokens) << c.text.toStdString();
}

TEST_F(TokenMeasure, CountsWithTheModelPlusTwoAndFallsBackToTheEstimate) {
    const QString text = "Der Nutzer mag Tee";  // 18 characters

    // ceil(18 / 4.8) is 4, plus 2 gives 6. The scripted model below counts (18 + 3) / 4 = 5
    // instead.
    EXPECT_EQ(TestTasks::wait(ContextStore::countTokens(text)), 6) << "no model: the estimate";

    model->setAvailability(ModelAvailability::available());
    EXPECT_EQ(TestTasks::wait(ContextStore::countTokens(text)), 5 + 2) << "the scripted model counts 5";
}

TEST_F(TokenMeasure, AnEntryCostsItsStoredCountElseTheEstimate) {
    const MemoryEntry counted{QUuid::createUuid(), now, MemoryEntry::Kind::note, characters(300), {}, {}, 7};
    const MemoryEntry uncounted{QUuid::createUuid(), now, MemoryEntry::Kind::note, characters(300), {}, {}, {}};

    EXPECT_EQ(ContextStore::tokens(counted), 7);
    // ceil(300 / 4.8) is 63, plus 2 gives 65. The entry above has the same text, but its stored 7
    // wins.
    EXPECT_EQ(ContextStore::tokens(uncounted), 65);
}

TEST_F(TokenMeasure, BackfillCountsOnlyNotesWithoutACountAndSavesOnce) {
    // Two notes with counts, one without, one archived exchange.
    folder.write("context.json", fixture("context-current.json"));
    const auto store = openStore();
    model->setAvailability(ModelAvailability::available());

    TestTasks::wait(store->backfillTokens());

    const QList<MemoryEntry> entries = store->entries();
    EXPECT_EQ(entries[0].tokens, 8);
    EXPECT_EQ(entries[1].tokens, 6);
    EXPECT_EQ(entries[2].tokens, (18 + 3) / 4 + 2) << "\"Notiz ohne Zählung\" counted by the model";
    EXPECT_EQ(entries[3].tokens, std::nullopt) << "archived exchanges carry no count";
    EXPECT_EQ(entriesOnDisk(folder), entries) << "the counts are lines of the journal";
}

TEST_F(TokenMeasure, BackfillWithoutAModelStoresTheEstimateAndThenHasNothingLeftToWrite) {
    folder.write("context.json", fixture("context-oldest.json"));
    const auto store = openStore();
    TestTasks::wait(store->backfillTokens());
    const auto saved = entriesOnDisk(folder);
    EXPECT_EQ(saved->at(0).tokens, 7) << "a stored count is never measured again";
    EXPECT_EQ(saved->at(1).tokens, ContextStore::estimateTokens("Der Hund des Nutzers heißt Bello"));

    // Adds an entry that carries no count, which must not give the next backfill a reason to
    // write. The placeholder bytes then reveal any rewrite of context.json.
    store->archive("Nutzer: a\nKI: b");
    folder.write("context.json", "untouched");
    TestTasks::wait(store->backfillTokens());

    EXPECT_EQ(folder.read("context.json"), "untouched");
}

TEST_F(TokenMeasure, ANoteDeletedWhileItIsCountedStaysDeletedAndNoOtherNoteGetsItsCount) {
    const ContextWindow window{QUuid::createUuid(), "Reise", 1000, std::nullopt};
    const MemoryEntry flight{QUuid::createUuid(), now, MemoryEntry::Kind::note, "Flug am 3. Mai", window.id, {}, {}};
    const MemoryEntry hotel{QUuid::createUuid(), now, MemoryEntry::Kind::note, "Hotel in Lund", window.id, {}, {}};
    folder.write("context.json", MemoryFile::encode({{window}, {flight, hotel}}));
    auto counter = std::make_shared<SlowCounter>();
    LanguageModelBackend::install(counter);
    const auto store = openStore();

    // The backfill is left waiting on the slow counter while the first note is removed. Its result
    // must be matched by note and not by position: "Flug am 3. Mai" has 14 characters, so a mix-up
    // would give the hotel note 16 tokens instead of 15.
    QCoro::Task<> backfill = store->backfillTokens();
    store->remove(flight);
    TestTasks::wait(std::move(backfill));

    const QList<MemoryEntry> remaining = store->notes(window);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_EQ(remaining[0].id, hotel.id);
    EXPECT_EQ(remaining[0].tokens, 13 + 2) << "its own count: one token per character of \"Hotel in Lund\"";
    // Both notes were counted, so the deleted note's count did arrive and had to be dropped.
    EXPECT_EQ(counter->counted, 2);
}
