/*
 * Deletes notes, windows, archive entries and chats, then checks that their text has left both the
 * loaded entries and the raw bytes of the files on disk. The tests plant rare words through
 * ContextStore and ChatHistory, assert in many places that the words or files are there first, and
 * only then delete. The later tests stop a fold of the journal partway by throwing from a hook in
 * MemoryJournal, then open the same folder with a new store to see what a restart would read. The
 * order of opening, archiving and renaming matters throughout, because it decides whether a text
 * sits in the journal, in context.json or in the backup.
 */
#include "MemoryTesting.h"
#include "engine/ChatMessage.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

using namespace MemoryTesting;

namespace {
// What the user deletes, written so that no other text of the store contains it.
const QString catNote = QStringLiteral("Die Katze des Nutzers heißt Wolkenpfote");
const QString tripNote = QStringLiteral("Flug nach Quitaluna am 3. Mai");
// Shares only the word Wolkenpfote with catNote, so the chat tests search for that word and not
// for the whole note.
const QString question = QStringLiteral("Meine Katze heißt Wolkenpfote, was frisst sie gern?");

// The fixture starts with an open store but no history: a test must create the history itself or
// call startAgain() before it uses one.
class DeletedIsGone : public MemoryTest {
protected:
    // A store as after a second start: "context.backup.json" holds the file read then.
    void startAgain() {
        // The old store has to be gone before the next one opens the folder. Assigning openStore()
        // directly would build the new store while the old one still lived.
        store.reset();
        store = openStore();
        // The history is handed the store by reference, so it is rebuilt whenever the store is
        // replaced.
        history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    }

    // Every file under the folder whose bytes hold the text, as `grep -rl` finds them.
    QStringList filesHolding(const QString& text) const {
        QStringList found;
        // Hidden files and subfolders are included, so that a leftover under an unexpected name is
        // found as well.
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // Compares UTF-8 bytes, so a text with ß or ö is found only where a file holds it
            // unescaped. Tests that expect an empty list therefore gain from first showing that
            // the text can be found.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                found.append(QFileInfo(path).fileName());
        }
        // QDirIterator promises no order. Sorting lets callers compare with a fixed list of names.
        found.sort();
        return found;
    }

    // Puts the same exchange in two places, the chat's messages and the store's archive, as two
    // separate writes. Deleting the returned id must then clear both.
    QUuid saveChat(const QString& userText, const QString& answer, const QSet<QUuid>& windows) {
        const QUuid id = QUuid::createUuid();
        ChatMessage asked(true, userText);
        ChatMessage answered(false, answer);
        history->save(id, {asked, answered}, windows);
        store->archive(ContextStore::exchange(userText, answer));
        return id;
    }

    // Declared before the history, so it is destroyed after the history that was built on it.
    std::unique_ptr<ContextStore> store = openStore();
    std::unique_ptr<ChatHistory> history;
};
}

TEST_F(DeletedIsGone, EveryDeleteReachesTheBackupCopyAtOnce) {
    // Both windows are kept as copies, since startAgain() destroys the store they came from and
    // the deletes below use them with its successor.
    const ContextWindow core = *store->coreWindow();
    const ContextWindow travel = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, catNote, core));
    ASSERT_TRUE(addNote(*store, tripNote, travel));
    store->archive("Nutzer: Wohin fliege ich?\nKI: Nach Zentrifal.");
    store->archive("Nutzer: Was kostet Brotlaib?\nKI: Drei Euro.");
    // A renamed window is written with the whole file, which takes in the journal of what was added.
    store->rename(travel, "Reise im Mai");
    startAgain();
    // Without the restart there might be no second copy to clean, and the checks below would pass
    // without testing the backup. This also shows that the byte search finds the note while it is
    // there.
    ASSERT_EQ(filesHolding(catNote), QStringList({"context.backup.json", "context.json"}));

    // Each delete has its own word to look for. Clearing the whole archive comes last, because it
    // would also take the Zentrifal entry before that entry's own case had run.
    const struct {
        const char* what;
        QString text;
        std::function<void()> remove;
    } deletes[] = {
        {"a note", catNote, [&] { store->remove(store->notes(core).first()); }},
        {"a window", tripNote, [&] { store->deleteWindow(travel); }},
        {"an archive entry", "Zentrifal", [&] {
             for (const MemoryEntry& entry : store->entries())
                 if (entry.text.contains("Zentrifal"))
                     store->remove(entry);
         }},
        {"the archive", "Brotlaib", [&] { store->clearChats(); }},
    };
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.what);
        d.remove();
        // Checked straight after the delete, with no restart or further write between, so the
        // delete itself must have cleaned the backup too.
        EXPECT_EQ(filesHolding(d.text), QStringList());
    }
    EXPECT_EQ(store->windows().size(), 1) << "the core window stays";
}

TEST_F(DeletedIsGone, ADeletedChatTakesItsExchangesOutOfTheArchiveAndTheMemoryTool) {
    history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    // The rare word is in the question only. The exchange has to go as a whole, not just its
    // answer.
    const QUuid deleted = saveChat(question, "Fisch und Huhn.", {});
    saveChat("Wie wird das Wetter?", "Sonnig.", {});
    ASSERT_TRUE(store->search("Wolkenpfote", Zeitraum::alle).contains("Wolkenpfote"));

    // Only the history is called; the archive in the store has to follow from it.
    history->deleteChat(deleted);

    EXPECT_FALSE(store->search("Wolkenpfote", Zeitraum::alle).contains("Wolkenpfote"));
    EXPECT_TRUE(store->search("", Zeitraum::alle).contains("Sonnig.")) << "another chat's exchange stays";
    EXPECT_EQ(filesHolding("Wolkenpfote"), QStringList());
}

TEST_F(DeletedIsGone, DeletingAllChatsRemovesTheUnreadableCopiesSetAside) {
    // Both files break off before their closing brackets, so neither parses as JSON. On the
    // restart the store and the history each move their own file aside, which the two size checks
    // below confirm.
    folder.write("context.json", QByteArray("{\"windows\": [], \"entries\": [{\"text\": \"") + catNote.toUtf8() + "\"}");
    folder.write("chats.json", QByteArray("[{\"title\": \"") + tripNote.toUtf8() + "\"");
    startAgain();
    ASSERT_EQ(store->setAsideCopies().size(), 1);
    ASSERT_EQ(history->setAsideCopies().size(), 1);
    const QString name = store->folder() + "/notes.json";
    // Written after the restart and with the same text as the copy set aside, so deleteAll()
    // cannot tell the two apart by content.
    folder.write("notes.json", catNote.toUtf8());

    // Called on the history, yet it must remove the store's set-aside copy as well as its own.
    history->deleteAll();

    EXPECT_TRUE(store->setAsideCopies().isEmpty());
    EXPECT_TRUE(history->setAsideCopies().isEmpty());
    EXPECT_EQ(filesHolding(tripNote), QStringList());
    EXPECT_EQ(filesHolding(catNote), QStringList({"notes.json"})) << "a file the app did not set aside stays";
    EXPECT_TRUE(QFile::exists(name));
}

// A turn may archive its answer after another question than the one typed: a follow-up made
// whole, the content of a mail the app asked for. Those exchanges go with the chat too; the
// same answer in another chat, at another time, stays.
TEST_F(DeletedIsGone, ADeletedChatTakesTheExchangesItsTurnsRewroteToo) {
    history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    // The chat keeps the typed text while the archive gets archivedAs, so the two questions differ
    // and only the answer and the time connect an exchange with its turn.
    struct Case {
        QString typed;
        QString archivedAs;
        QString answer;
    };
    const Case cases[] = {
        {"Dass ich Wolkenpfote später abhole.", "Schreib eine Mail an Bob: Dass ich Wolkenpfote später abhole.",
         "Entwurf: Hallo Bob, ich hole Wolkenpfote später ab."},
        {"Und am Wochenende?", "Wie wird das Wetter in Quitaluna am Wochenende?", "Am Wochenende regnet es in Quitaluna."},
        {"And in Swedish?", "Translate 'Wolkenpfote is hungry' into Swedish.", "Wolkenpfote är hungrig."},
    };
    QList<ChatMessage> messages;
    QDateTime at = now;
    for (const Case& c : cases) {
        ChatMessage asked(true, c.typed);
        asked.date = at;
        ChatMessage answered(false, c.answer);
        answered.date = at.addSecs(2);
        messages << asked << answered;
        // Each exchange is archived between its own answer and the next question. Counted in
        // seconds from the start, the first turn asks at 0, answers at 2 and archives at 40; the
        // second does so at 60, 62 and 100, the third at 120, 122 and 160.
        now = at.addSecs(40);
        store->archive(ContextStore::exchange(c.archivedAs, c.answer));
        at = at.addSecs(60);
    }
    const QUuid deleted = QUuid::createUuid();
    history->save(deleted, messages, {});
    // The next exchange repeats the second turn's answer word for word. Matching by answer alone
    // would delete it too, so the day between them is what must save it.
    now = at.addDays(1);
    store->archive(ContextStore::exchange("Wie wird das Wetter am Wochenende?", cases[1].answer));

    history->deleteChat(deleted);

    EXPECT_EQ(filesHolding("Wolkenpfote"), QStringList());
    EXPECT_FALSE(store->search("Quitaluna", Zeitraum::alle).contains("Schreib eine Mail"));
    // Compares the whole list, so a leftover of the three rewritten exchanges fails here just as a
    // lost later one does.
    EXPECT_EQ(strings(store->entries(), &MemoryEntry::text),
              QStringList{ContextStore::exchange("Wie wird das Wetter am Wochenende?", cases[1].answer)})
        << "the same answer archived a day later, in another chat, stays";
}

// "Alle löschen" in the archive of an open window empties the archive on disk: also of what
// a command archived meanwhile, as a journal line or folded into the file by another store.
// What is archived after it stays.
TEST_F(DeletedIsGone, EmptyingTheArchiveTakesWhatACommandArchivedMeanwhile) {
    const QString secret = "Nutzer: Wo wohnt Wolkenpfote?\nKI: In Quitaluna.";
    // Both ways add the secret behind the back of the store that is already open, which therefore
    // has to look at the disk when it empties the archive.
    const struct {
        const char* what;
        std::function<void()> commandArchives;
    } cases[] = {
        {"a line of the journal",
         [&] { ASSERT_EQ(ContextStore::archiveUnread(folder.path(), secret, clock()), ContextStore::UnreadArchive::appended); }},
        {"folded into the file by another process",
         [&] {
             const auto other = openStore();
             other->archive(secret);
             // The rename makes the second store write the whole file, which takes in the journal;
             // the missing context.journal confirms it. ASSERT_FALSE returns from the lambda only,
             // so a failure here is reported but the round goes on.
             other->rename(*other->coreWindow(), "Kern");
             ASSERT_FALSE(QFile::exists(folder.path("context.journal")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startAgain();
        // Archived by the open store itself, so one clearChats() has to remove both what this
        // store wrote and what came from elsewhere.
        store->archive("Nutzer: Was kostet Brotlaib?\nKI: Drei Euro.");
        c.commandArchives();

        store->clearChats();

        EXPECT_EQ(filesHolding("Wolkenpfote"), QStringList());
        EXPECT_EQ(filesHolding("Brotlaib"), QStringList());
        // Emptying must leave a journal that still accepts lines, and must not cause a later line
        // to be dropped on the next start.
        ASSERT_EQ(ContextStore::archiveUnread(folder.path(), "Nutzer: Und danach?\nKI: Regen.", clock()),
                  ContextStore::UnreadArchive::appended);
        startAgain();
        EXPECT_EQ(strings(store->entries(), &MemoryEntry::text), QStringList{"Nutzer: Und danach?\nKI: Regen."});
        // Leaves the archive empty for the next round, whose final comparison allows exactly one
        // entry.
        store->clearChats();
    }
}

namespace {
// Not derived from std::exception, so a handler for that type would not swallow the simulated
// kill.
struct Killed {};

// Stops the process, as a kill -9 would, when the fold reaches the moment.
class KillPoint {
public:
    // An empty optional equals no moment, so the hook then never throws and the fold runs to its
    // end. The moment is captured by value because the hook outlives this constructor.
    explicit KillPoint(std::optional<MemoryJournal::Moment> at) {
        MemoryJournal::setKillPointForTesting([at](MemoryJournal::Moment moment) {
            if (moment == at)
                throw Killed{};
        });
    }
    // Clears the hook instead of restoring an earlier one, so two KillPoints must not overlap. It
    // also runs while Killed unwinds the stack, which keeps the hook out of the stores opened
    // afterwards.
    ~KillPoint() { MemoryJournal::setKillPointForTesting({}); }
};
}

// A crash or power cut at any moment of a fold (the file replaced, the journal not yet
// removed) never brings back what the change deleted, nor leaves old notes beside the ones
// that replaced them; a command that archives after the crash begins the journal anew.
TEST_F(DeletedIsGone, AKillAtAnyMomentOfAFoldBringsNothingDeletedBack) {
    using Moment = MemoryJournal::Moment;
    const QString oldNote = "Der Nutzer mag Wolkenpfote.";
    const QString newNote = "Der Nutzer mag Quitaluna.";
    const QString exchange = "Nutzer: Was ist Brotlaib?\nKI: Ein Laib.";
    // Each change takes the store as a parameter, since each of the nine runs (three changes at
    // three moments) opens its own. The deleted words each occur in just one of the planted texts.
    const struct {
        const char* what;
        std::function<void(ContextStore&)> change;
        QStringList deleted;
        QStringList added;
    } changes[] = {
        {"emptying the archive", [](ContextStore& s) { s.clearChats(); }, {"Brotlaib"}, {}},
        {"removing a note", [&](ContextStore& s) { s.remove(s.notes(*s.coreWindow()).first()); }, {"Wolkenpfote"}, {}},
        {"replacing the window's notes",
         [&](ContextStore& s) { s.replaceAllNotes(*s.coreWindow(), {{newNote, 9}}); }, {"Wolkenpfote"}, {newNote}},
    };
    // The empty value is the run without a kill, which must give the same result as the killed
    // ones.
    const std::optional<Moment> moments[] = {Moment::fileReplaced, Moment::journalRemoved, std::nullopt};
    int run = 0;
    for (const auto& change : changes) {
        for (const std::optional<Moment>& moment : moments) {
            SCOPED_TRACE(std::string(change.what) + ", killed at moment " + std::to_string(moment ? int(*moment) : -1));
            // A folder of its own for each run, "1" to "9", so that no leftover of one kill
            // reaches the next.
            const QString sub = folder.path(QString::number(++run));
            {
                ContextStore earlier(sub, clock());
                ASSERT_TRUE(TestTasks::wait(earlier.addNote(oldNote, *earlier.coreWindow(), false))
                            == ContextStore::NoteOutcome::saved);
            }
            // Goes through the static call with no store open, as a command would, so the journal
            // holds a line that the app has to read from disk.
            ASSERT_EQ(ContextStore::archiveUnread(sub, exchange, clock()), ContextStore::UnreadArchive::appended);
            {
                ContextStore app(sub, clock());
                app.archive("Nutzer: hallo\nKI: hallo");
                // One note and two exchanges make three. If they had already been folded, the
                // change would have no journal to fold and the kill would prove little.
                ASSERT_EQ(MemoryJournal(sub).read(MemoryJournal(sub).currentBase()).changes.size(), 3)
                    << "the note and the exchanges are lines of the journal";
                // Declared after the store, so it is destroyed first and the store's own
                // destructor runs without the hook.
                const KillPoint kill(moment);
                // EXPECT_THROW also proves that the change reaches the moment; a change that
                // stopped folding would fail here instead of passing unnoticed.
                if (moment)
                    EXPECT_THROW(change.change(app), Killed);
                else
                    change.change(app);
            }
            {
                // A command killed while it empties the folded journal loses only its own exchange.
                const KillPoint kill(Moment::foldedJournalEmptied);
                // Whether this moment comes depends on what the change left in the folder, so the
                // throw is caught but not demanded.
                try {
                    ContextStore::archiveUnread(sub, "Nutzer: verloren\nKI: ja", clock());
                } catch (const Killed&) {
                }
            }
            ASSERT_EQ(ContextStore::archiveUnread(sub, "Nutzer: danach\nKI: ok", clock()), ContextStore::UnreadArchive::appended);
            // Reads only what reached the disk, as a start after the crash would.
            const ContextStore restarted(sub, clock());
            const QString all = strings(restarted.entries(), &MemoryEntry::text).join(" | ");
            for (const QString& text : change.deleted) {
                EXPECT_FALSE(all.contains(text)) << all.toStdString();
                QDirIterator files(sub, QDir::Files | QDir::Hidden);
                while (files.hasNext()) {
                    QFile file(files.next());
                    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                    // The entries may look right while a file still holds the text, so the bytes
                    // of the journal and of the backup are checked as well.
                    EXPECT_FALSE(file.readAll().contains(text.toUtf8())) << file.fileName().toStdString();
                }
            }
            for (const QString& text : change.added)
                EXPECT_TRUE(all.contains(text)) << all.toStdString();
            EXPECT_TRUE(all.contains("Nutzer: danach")) << all.toStdString();
            // The greeting belongs to the archive, so it goes only with the change that empties
            // it. In the other runs it must appear exactly once: two would mean that the journal
            // was applied again to a file that had already taken it in.
            EXPECT_EQ(all.count("Nutzer: hallo"), change.deleted.contains("Brotlaib") ? 0 : 1) << all.toStdString();
        }
    }
}

// The journal holds a condensing's removals, its new note and a moved note's edit when a
// whole write folds it: a kill at any moment of that fold loses none of them and brings
// back no removed note, in the store nor in any file.
TEST_F(DeletedIsGone, AKillAtAnyMomentOfAFoldKeepsTheEditsAndRemovalsOfItsJournal) {
    using Moment = MemoryJournal::Moment;
    const std::optional<Moment> moments[] = {Moment::fileReplaced, Moment::journalRemoved, std::nullopt};
    int run = 0;
    for (const std::optional<Moment>& moment : moments) {
        SCOPED_TRACE("killed at moment " + std::to_string(moment ? int(*moment) : -1));
        const QString sub = folder.path("kill" + QString::number(++run));
        // Kept outside the blocks so that the moved note can be compared with it after both stores
        // are closed.
        QUuid travelID;
        {
            ContextStore earlier(sub, clock());
            const ContextWindow travel = *earlier.createWindow("Reise", 1000);
            travelID = travel.id;
            // The two notes added with true are the ones that replaceAutoNotes() takes away
            // further down.
            ASSERT_TRUE(addNote(earlier, catNote, travel, true));
            ASSERT_TRUE(addNote(earlier, tripNote, travel, true));
            ASSERT_TRUE(addNote(earlier, "Der Nutzer heißt Ada.", *earlier.coreWindow()));
            // The rename folds the notes into the file, so that the lines counted later come from
            // the next store's changes alone.
            earlier.rename(*earlier.coreWindow(), "Kern");
        }
        {
            ContextStore app(sub, clock());
            const ContextWindow travel = app.regularWindows().first();
            TestTasks::wait(app.replaceAutoNotes(travel, {"Reise nach Lund"}));
            ASSERT_EQ(TestTasks::wait(app.move(app.notes(*app.coreWindow()).first(), travel)), ContextStore::NoteOutcome::saved);
            // Replacing two notes by one gives two removals and one addition, and the move adds
            // the fourth line.
            ASSERT_EQ(MemoryJournal(sub).read(MemoryJournal(sub).currentBase()).changes.size(), 4)
                << "two removals, the new note and the edit are lines of the journal";
            const KillPoint kill(moment);
            if (moment)
                EXPECT_THROW(app.rename(*app.coreWindow(), "Grundwissen"), Killed);
            else
                app.rename(*app.coreWindow(), "Grundwissen");
        }
        const ContextStore restarted(sub, clock());
        // Ada's note comes first because the move edits it in place; removing it and adding it
        // again would put it last. The extra parentheses keep the macro from splitting the list at
        // its comma.
        EXPECT_EQ(strings(restarted.entries(), &MemoryEntry::text), (QStringList{"Der Nutzer heißt Ada.", "Reise nach Lund"}));
        EXPECT_EQ(restarted.entries().first().windowID, travelID) << "the move stays";
        for (const QString& removed : {catNote, tripNote}) {
            QDirIterator files(sub, QDir::Files | QDir::Hidden);
            while (files.hasNext()) {
                QFile file(files.next());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_FALSE(file.readAll().contains(removed.toUtf8())) << file.fileName().toStdString();
            }
        }
    }
}

// A journal a kill left after its fold names the edition the fold replaced: copied with the
// folder (a backup taken then, a move to a new disk), it still brings nothing deleted back.
TEST_F(DeletedIsGone, AJournalAKillLeftAfterItsFoldStaysFoldedInACopyOfTheFolder) {
    const QString sub = folder.path("killed");
    {
        ContextStore earlier(sub, clock());
        ASSERT_TRUE(addNote(earlier, "Der Nutzer heißt Ada.", *earlier.coreWindow()));
        // Folds Ada's note into the file first, so the cat note added next starts a new journal
        // and is the text at risk.
        earlier.rename(*earlier.coreWindow(), "Kern");
        ASSERT_TRUE(addNote(earlier, catNote, *earlier.coreWindow()));
        ASSERT_TRUE(QFile::exists(sub + "/context.journal"));
        const KillPoint kill(MemoryJournal::Moment::fileReplaced);
        // The cat note was added last, so last() picks it. The kill comes once the file is
        // replaced, which leaves the journal with the deleted text behind.
        EXPECT_THROW(earlier.remove(earlier.notes(*earlier.coreWindow()).last()), Killed);
    }
    ASSERT_TRUE(QFile::exists(sub + "/context.journal"));
    // With -a, cp keeps the file times, with -r it sets new ones. The journal must count as folded
    // either way, so the decision cannot rest on times.
    for (const char* copyArgument : {"-a", "-r"}) {
        SCOPED_TRACE(copyArgument);
        const QString copy = folder.path(QStringLiteral("copy") + copyArgument);
        // The target does not exist yet, so cp creates it as the copy instead of placing the
        // folder inside it.
        ASSERT_EQ(QProcess::execute("cp", {copyArgument, sub, copy}), 0);
        const ContextStore restarted(copy, clock());
        EXPECT_EQ(strings(restarted.entries(), &MemoryEntry::text), QStringList{"Der Nutzer heißt Ada."});
        QDirIterator files(copy, QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The copied journal still held the note, so by now opening the store must have
            // cleared it from the files, not merely skipped it while reading.
            EXPECT_FALSE(file.readAll().contains("Wolkenpfote")) << file.fileName().toStdString();
        }
    }
}
