/*
 * Checks the rules a ContextStore keeps for windows and their notes: token budgets, trimming, the
 * automatic flag, moving, deleting, renaming and the suggestions for the core window. Each test
 * fills windows through the store and compares its answers with expected values, with the files on
 * disk or with a second store opened on the same folder. Most costs are estimates, so costing can
 * build texts of an exact price; where a test needs other counts, it makes a model available or
 * installs a slow counter. markFile and savedSinceMark bracket a change to see whether it was
 * written.
 */
#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"

#include <QSignalSpy>

using namespace MemoryTesting;

namespace {
// Without a model every count is the estimate: ceil(n / 4.8) + 2.
QString costing(int tokens, QChar fill = u'x') {
    // Gives the longest text with the wanted cost: 7 tokens allow floor(5 * 4.8) = 24 characters,
    // and a 25th would make it 8. The smallest useful argument is 2, which gives an empty text.
    return QString(int(std::floor((tokens - 2) * 4.8)), fill);
}

class WindowsAndNotes : public MemoryTest {
protected:
    // Must stay declared before core, whose initializer reads from it.
    std::unique_ptr<ContextStore> store = openStore();
    ContextWindow core = *store->coreWindow();

    QByteArray savedFile() const { return folder.read("context.json"); }
    // Removes the file so a test can tell whether the store wrote it since. (Other bytes in
    // its place would count as another process's unreadable file and be set aside.)
    void markFile() const { QFile::remove(folder.path("context.json")); }
    bool savedSinceMark() const { return QFile::exists(folder.path("context.json")); }
};
}

TEST_F(WindowsAndNotes, ANoteFitsUpToTheLastFreeTokenAndNotOneMore) {
    ASSERT_EQ(ContextStore::estimateTokens(costing(7)), 7);
    struct Case {
        int capacity;
        int firstNote;
        int secondNote;
        bool added;
    };
    // With 20 tokens and 7 in use, 13 are free: a note of 13 brings the rest to 0, while one of 14
    // is refused and leaves 13. The windows share one name, which is fine because notes refer to a
    // window by id.
    const Case cases[] = {{20, 7, 13, true}, {20, 7, 14, false}, {20, 0, 20, true}, {20, 0, 21, false}};
    for (const Case& c : cases) {
        const ContextWindow window = addWindow(*store, "Budget", c.capacity);
        if (c.firstNote > 0)
            ASSERT_TRUE(addNote(*store, costing(c.firstNote), window));
        // Marked after the first note, so that its save is not taken for a save of the second.
        markFile();

        EXPECT_EQ(addNote(*store, costing(c.secondNote), window), c.added) << c.capacity << "/" << c.secondNote;
        EXPECT_EQ(savedSinceMark(), c.added) << "a refused note saves nothing";
        EXPECT_EQ(store->free(window), c.added ? 0 : c.capacity - c.firstNote);
    }
}

// The memory text and the tokens in use are kept from change to change; after each they
// equal what a store reading the file afresh gives.
TEST_F(WindowsAndNotes, TheMemoryTextAndTheTokensInUseFollowEveryChange) {
    const ContextWindow travel = addWindow(*store, "Reise", 30);
    const ContextWindow work = addWindow(*store, "Arbeit", 1000);
    const QSet<QUuid> both{travel.id, work.id};
    ASSERT_TRUE(addNote(*store, "Der Nutzer heißt Ada", core));
    ASSERT_TRUE(addNote(*store, costing(20), travel));
    // Reads the notes when a change runs, not when the table is built, so an index refers to the
    // window as the earlier changes left it.
    const auto noteOf = [&](const ContextWindow& window, int index) { return store->notes(window).at(index); };
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a note that fits", [&] { addNote(*store, "Flug am 3. Mai", travel); }},
        {"a note past the budget", [&] { addNote(*store, costing(25), travel, true); }},
        {"an exchange", [&] { store->archive("Nutzer: a\nKI: b"); }},
        {"a note of another window", [&] { addNote(*store, "Projekt Kiel", work); }},
        {"a note moved", [&] { TestTasks::wait(store->move(noteOf(work, 0), travel)); }},
        {"the first note removed", [&] { store->remove(noteOf(travel, 0)); }},
        {"a note after the removal", [&] { addNote(*store, "Hotel in Lund", travel); }},
        {"all notes replaced", [&] { store->replaceAllNotes(travel, {{"Zug um 9", 5}, {"Bus um 10", 40}}); }},
        {"a note added by another store", [&] { addNote(*openStore(), "Koffer packen", travel); store->archive("Nutzer: c\nKI: d"); }},
        {"a window renamed", [&] { store->rename(*store->regularWindows().begin(), "Urlaub"); }},
        {"a window's notes cleared", [&] { store->clearNotes(travel); }},
    };
    // The changes build on each other, so their order matters. In "Reise" the use goes from 20 to
    // 25; the note of 25 is then refused with 5 tokens free, and the note moved from "Arbeit"
    // costs 5 and fills the window to exactly 30. Removing the first note leaves 10. A running
    // total that misses one of these steps differs from the fresh store's.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto fresh = openStore();
        EXPECT_EQ(store->contextText(both), fresh->contextText(both));
        EXPECT_EQ(store->used(travel), fresh->used(travel));
        EXPECT_EQ(store->used(work), fresh->used(work));
        EXPECT_EQ(store->used(core), fresh->used(core));
    }
    // The move took the only note of "Arbeit" and the last change cleared "Reise", so just the
    // core note is left. It appears although the core window's id is not in the set.
    EXPECT_EQ(store->contextText(both), "Grundwissen über den Nutzer (gilt immer): Der Nutzer heißt Ada. ");
}

TEST_F(WindowsAndNotes, AddedNotesAreTrimmedCountedAndFlaggedOnlyWhenAutomatic) {
    const ContextWindow window = addWindow(*store, "Reise", 1000);
    model->setAvailability(ModelAvailability::available());

    // Trimming leaves nothing of this text, so it is refused although the window has plenty of
    // room.
    EXPECT_FALSE(addNote(*store, " \n\t ", window));
    EXPECT_TRUE(addNote(*store, "  Flug am 3. Mai\n", window));
    EXPECT_TRUE(addNote(*store, "Hotel in Lund", window, true));

    const QList<MemoryEntry> notes = store->notes(window);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].text, "Flug am 3. Mai");
    EXPECT_EQ(notes[0].automatic, std::nullopt) << "absent, never stored as false";
    EXPECT_EQ(notes[0].tokens, (14 + 3) / 4 + 2) << "the model's count";
    EXPECT_EQ(notes[0].date, now);
    EXPECT_EQ(notes[1].automatic, true);
    EXPECT_EQ(entriesOnDisk(folder), store->entries());
}

TEST_F(WindowsAndNotes, AnOverfullWindowHasNoFreeTokensAndTakesNoNote) {
    const ContextWindow window = addWindow(*store, "Klein", 10);
    // replaceAllNotes does not check the budget, which makes it the way to overfill a window here:
    // 8 + 8 = 16 of 10 tokens. free then stops at 0 instead of going to -6.
    store->replaceAllNotes(window, {{"eins", 8}, {"zwei", 8}});

    EXPECT_EQ(store->used(window), 16);
    EXPECT_EQ(store->free(window), 0);
    EXPECT_FALSE(addNote(*store, "x", window));
}

TEST_F(WindowsAndNotes, TheBudgetIsMeasuredAfterTheCountSoANoteThatNoLongerFitsIsRefused) {
    auto counter = std::make_shared<SlowCounter>();
    LanguageModelBackend::install(counter);
    const ContextWindow window = addWindow(*store, "Reise", 20);

    // The call is left waiting for its count while the window is filled. Measured beforehand, 16
    // tokens would have fitted into 20; after the replacement just 10 are free, so the note must
    // be refused.
    QCoro::Task<ContextStore::NoteOutcome> adding = store->addNote("Flug am 3. Mai", window, false);  // 14 + 2 tokens
    store->replaceAllNotes(window, {{"Hotel in Lund", 10}});

    EXPECT_EQ(TestTasks::wait(std::move(adding)), ContextStore::NoteOutcome::refused);
    EXPECT_EQ(strings(store->notes(window), &MemoryEntry::text), QStringList{"Hotel in Lund"});
}

TEST_F(WindowsAndNotes, ReplacingAutomaticNotesKeepsTheUsersNotesAndPrefersLaterTexts) {
    const ContextWindow window = addWindow(*store, "Lernen", 30);
    store->replaceAllNotes(window, {{"alte automatische Notiz", 5}});
    ASSERT_TRUE(addNote(*store, costing(7, u'u'), window));  // the user's own note

    const QString a = costing(5, u'a');
    const QString b = costing(14, u'b');
    const QString c = costing(10, u'c');
    // Texts are tried from the last to the first: after c, 23 - 10 = 13 tokens are left, too few
    // for b with 14 but enough for a with 5. The kept ones are stored in the order given. The
    // blank text is dropped and c is trimmed, or its count would not be 10.
    TestTasks::wait(store->replaceAutoNotes(window, {a, "  ", b, " " + c + "\n"}));

    const QList<MemoryEntry> notes = store->notes(window);
    EXPECT_EQ(strings(notes, &MemoryEntry::text), (QStringList{costing(7, u'u'), a, c})) << "23 tokens left: C (10) fits, B (14) not, A (5) still";
    EXPECT_EQ(notes[0].automatic, std::nullopt);
    EXPECT_EQ(notes[1].automatic, true);
    EXPECT_EQ(notes[1].tokens, 5);
    EXPECT_EQ(notes[2].tokens, 10);
    EXPECT_EQ(entriesOnDisk(folder), store->entries());
}

TEST_F(WindowsAndNotes, ReplacingAutomaticNotesWithNothingRemovesThemAndSaves) {
    const ContextWindow window = addWindow(*store, "Lernen", 100);
    store->replaceAllNotes(window, {{"alt", 3}});
    markFile();

    // Both texts are blank, so no new note is stored, yet the old automatic note has to go and
    // that removal has to be written.
    TestTasks::wait(store->replaceAutoNotes(window, {" ", ""}));

    EXPECT_TRUE(store->notes(window).isEmpty());
    EXPECT_TRUE(savedSinceMark());
}

TEST_F(WindowsAndNotes, ReplacingAllNotesMakesEveryNoteAutomaticWithTheGivenCounts) {
    const ContextWindow window = addWindow(*store, "Reise", 10);
    ASSERT_TRUE(addNote(*store, "vom Nutzer", window));
    ASSERT_TRUE(addNote(*store, "auch vom Nutzer", *store->coreWindow()));

    // The user's own note in this window is replaced too, unlike with replaceAutoNotes. The given
    // counts add up to 13 in a window of 10, and the spaces around the first text stay. The core
    // window's note is not touched.
    store->replaceAllNotes(window, {{" Flug und Hotel ", 9}, {"Lund", 4}});

    const QList<MemoryEntry> notes = store->notes(window);
    EXPECT_EQ(strings(notes, &MemoryEntry::text), (QStringList{" Flug und Hotel ", "Lund"})) << "taken as given, over budget";
    EXPECT_EQ(notes[0].tokens, 9);
    EXPECT_EQ(notes[1].automatic, true);
    EXPECT_EQ(store->notes(core).size(), 1);
}

TEST_F(WindowsAndNotes, MovingANoteNeedsRoomForItsCostInTheTarget) {
    const ContextWindow from = addWindow(*store, "Von", 1000);
    const ContextWindow small = addWindow(*store, "Klein", 6);
    const ContextWindow large = addWindow(*store, "Groß", 50);
    ASSERT_TRUE(addNote(*store, costing(7), from));
    const MemoryEntry note = store->notes(from).first();

    // The note costs 7 and the window holds 6. A refused move must leave the note where it was,
    // which the next check confirms.
    EXPECT_EQ(TestTasks::wait(store->move(note, small)), ContextStore::NoteOutcome::refused);
    EXPECT_EQ(store->notes(from).size(), 1);
    EXPECT_EQ(TestTasks::wait(store->move(MemoryEntry{}, large)), ContextStore::NoteOutcome::refused) << "an entry the store does not hold";

    // 7 tokens fit into 50, and the note takes its count along.
    EXPECT_EQ(TestTasks::wait(store->move(note, large)), ContextStore::NoteOutcome::saved);
    EXPECT_TRUE(store->notes(from).isEmpty());
    EXPECT_EQ(store->notes(large).first().tokens, 7);
}

TEST_F(WindowsAndNotes, DeletingKeepsTheCoreWindowAndTakesARegularWindowsNotesAlong) {
    const ContextWindow window = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", window));
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));
    store->archive("Nutzer: a\nKI: b");

    // Deleting the core window has no effect: both windows and the core note are still there
    // afterwards.
    store->deleteWindow(core);
    EXPECT_EQ(store->windows().size(), 2);
    EXPECT_EQ(store->notes(core).size(), 1);

    store->deleteWindow(window);
    EXPECT_EQ(store->windows(), QList<ContextWindow>{core});
    // The core note and the archived exchange remain; an exchange belongs to no regular window and
    // so is not taken along.
    EXPECT_EQ(store->entries().size(), 2);
    EXPECT_EQ(MemoryFile::decode(savedFile(), MemoryFile::DateForm::referenceSeconds)->windows, store->windows());
}

TEST_F(WindowsAndNotes, ClearingAndRemovingTouchOnlyWhatTheyName) {
    const ContextWindow window = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", window));
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));
    store->archive("Nutzer: a\nKI: b");
    // Set up after the preparations, so the one signal counted further down comes from clearNotes.
    QSignalSpy entriesChanged(store.get(), &ContextStore::entriesChanged);

    store->clearNotes(window);
    EXPECT_TRUE(store->notes(window).isEmpty());
    EXPECT_EQ(store->windows().size(), 2);
    EXPECT_EQ(store->entries().size(), 2);

    markFile();
    store->remove(MemoryEntry{});
    EXPECT_EQ(entriesChanged.size(), 1) << "removing nothing announces nothing";
    EXPECT_TRUE(savedSinceMark()) << "but still saves";

    // The last entry is the exchange archived above, so this also shows that remove works on
    // exchanges and not just on notes.
    store->remove(store->entries().last());
    EXPECT_EQ(strings(store->entries(), &MemoryEntry::text), QStringList{"Der Nutzer mag Tee"});
}

TEST_F(WindowsAndNotes, CreatingAndRenamingTrimTheNameAndIgnoreBlankNamesAndStaleCopies) {
    markFile();
    EXPECT_EQ(store->createWindow(" \n ", 500), std::nullopt);
    EXPECT_FALSE(savedSinceMark());

    const ContextWindow window = *store->createWindow("  Reise\n", 500);
    EXPECT_EQ(window.name, "Reise");
    EXPECT_EQ(window.core, std::nullopt);
    EXPECT_EQ(store->windows().last(), window);

    // The copy has the right id but another capacity, and rename ignores it: the copy passed in
    // has to match the stored window in more than its id. A caller should therefore fetch the
    // window again after a change.
    ContextWindow stale = window;
    stale.capacity = 1000;
    store->rename(stale, "Urlaub");
    store->rename(window, "   ");
    EXPECT_EQ(store->windows().last().name, "Reise");

    store->rename(window, " Urlaub ");
    EXPECT_EQ(store->windows().last().name, "Urlaub");
    EXPECT_EQ(MemoryFile::decode(savedFile(), MemoryFile::DateForm::referenceSeconds)->windows.last().name, "Urlaub");
}

TEST(ProfileFacts, AreSentencesThatStartWithTheUserAsSubjectOrTheirRelative) {
    struct Case {
        const char* text;
        bool fact;
    };
    // The match is on the exact start of the text, so a lower-case first letter, a leading space
    // or words in front rule it out. Having the user as subject is not enough either: "wohnt" is
    // accepted and "fährt" is not.
    const Case cases[] = {
        {"Der Nutzer wohnt in Bern", true},
        {"Der Hund des Nutzers heißt Bello", true},
        {"Die Partnerin des Nutzers arbeitet als Ärztin", true},
        {"The user's name is Wenka", true},
        {"The user likes tea", true},
        {"The user's daughter is called Ylvena", true},
        {"Användaren bor i Lund", true},
        {"Användarens sambo heter Kim", true},
        {"der Nutzer wohnt in Bern", false},
        {" Der Nutzer wohnt in Bern", false},
        {"Heute: Der Nutzer wohnt in Bern", false},
        {"Der Nutzer fährt Rad", false},
        {"Das Auto des Nutzers ist rot", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextStore::isProfileFact(QString::fromUtf8(c.text)), c.fact) << c.text;
}

TEST_F(WindowsAndNotes, CoreSuggestionsOfferEachNewProfileFactOnce) {
    const ContextWindow window = addWindow(*store, "Chat", 1000);
    ASSERT_TRUE(addNote(*store, "The user likes tea", window));
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", window));
    ASSERT_TRUE(addNote(*store, "The user likes tea", window));
    ASSERT_TRUE(addNote(*store, "Der Nutzer wohnt in Bern", window));
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));

    // The trip note is no profile fact, the repeated tea note is offered once, and the note
    // already in the core window is left out. The next check shows that the first of the two equal
    // notes is the one offered.
    EXPECT_EQ(strings(store->coreSuggestions(), &MemoryEntry::text), (QStringList{"The user likes tea", "Der Nutzer wohnt in Bern"}));
    EXPECT_EQ(store->coreSuggestions().first().id, store->notes(window).first().id);

    // Differs from the suggestion only in its first letter, so the comparison with the core notes
    // has to ignore case for the suggestion to disappear.
    ASSERT_TRUE(addNote(*store, "the user likes tea", core));
    EXPECT_EQ(strings(store->coreSuggestions(), &MemoryEntry::text), QStringList{"Der Nutzer wohnt in Bern"});
}
