/*
 * Checks how ContextStore reads, writes and protects context.json and its backup in a scratch
 * folder, under a clock the tests move by hand. Opening a store reads the file; if it cannot be
 * decoded, a copy is put aside under a name made from the clock, and the backup takes over. A
 * change writes the whole document, and when that fails it lives on in memory while lastError
 * holds the message until a write succeeds. ChatHistory and GuardedFile join in for leftovers,
 * locks and the size limit.
 */
#include "engine/ChatMessage.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "memory/GuardedFile.h"
#include "memory/MemoryFile.h"
#include "MemoryTesting.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"
#include "support/LockCallDouble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>

using namespace MemoryTesting;

namespace {
const QString contextFile = QStringLiteral("context.json");
const QString backupFile = QStringLiteral("context.backup.json");

// These have to match the ids in the JSON fixtures. Compared as QUuid they are equal in either
// letter case, so tests about the written case compare the JSON text.
const QUuid coreID(QStringLiteral("0C3B5E1A-7F2D-4B8E-9A61-2D4F8C7E1B01"));
const QUuid travelID(QStringLiteral("5A9E2C44-1B7D-4F03-8E2A-6C1D9B3F7A02"));
const QUuid oldID(QStringLiteral("9F1D6B27-3C8A-4E5B-B7D0-4A2E8F6C9D03"));

// Two things would make file names and contents differ from run to run, the clock and the edition.
// The helpers compute the name from the test's clock and take the edition out before documents are
// compared.
class ContextFile : public MemoryTest {
protected:
    // Uses the clock as it stands at the call, so a test that moves now must fetch the name of an
    // earlier copy beforehand.
    QString quarantineName() const {
        return QStringLiteral("context.unlesbar-%1.json").arg(now.toSecsSinceEpoch());
    }
    // Any change saves; removing an entry the store does not hold still writes the file.
    static void forceSave(ContextStore& store) { store.remove(MemoryEntry{}); }
    // The document a whole write gives, less the edition it begins with, new at every such write.
    static QJsonDocument withoutEdition(const QByteArray& written) {
        QJsonObject object = json(written).object();
        // take both removes the key and returns its value. A missing key gives an undefined value
        // and with it a null UUID, so a document without an edition fails here as well.
        EXPECT_FALSE(QUuid::fromString(object.take(QStringLiteral("edition")).toString()).isNull());
        EXPECT_EQ(MemoryFile::edition(written).isNull(), false) << "the edition opens the file";
        return QJsonDocument(object);
    }
};
}

TEST_F(ContextFile, FirstStartHoldsOnlyTheCoreWindowNamedInTheInterfaceLanguage) {
    struct Case {
        const char* preferred;
        QString name;
    };
    // French stands for a language without a text of its own and gets the English name.
    const Case cases[] = {{"de-CH", "Grundwissen"}, {"en-GB", "Core knowledge"}, {"sv-SE", "Grundkunskap"}, {"fr-FR", "Core knowledge"}};
    for (const Case& c : cases) {
        // Each language needs a new folder: the name is written to the file at the first start,
        // and a second start there would read it back and not choose one.
        const ScratchFolder fresh;
        Lang::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(c.preferred)});
        const ContextStore store(fresh.path(), clock());

        ASSERT_EQ(store.windows().size(), 1) << c.preferred;
        const ContextWindow core = store.windows().first();
        EXPECT_EQ(core.name, c.name);
        EXPECT_EQ(core.capacity, 400);
        EXPECT_EQ(core.core, std::optional<bool>(true));
        EXPECT_TRUE(store.entries().isEmpty());
        // Nothing was changed after opening, so the file compared here was written by the start
        // itself.
        EXPECT_EQ(MemoryFile::decode(fresh.read(contextFile), MemoryFile::DateForm::referenceSeconds),
                  (MemoryFile::Content{{core}, {}}));
        // A backup is a copy of the file a start has read, and this start found none.
        EXPECT_FALSE(QFile::exists(fresh.path(backupFile)));
    }
}

TEST_F(ContextFile, TheNextStartCopiesTheFileItReadAsBackup) {
    // The returned store is destroyed at the end of this statement; what stays for the next start
    // is the file it wrote.
    openStore();
    const QByteArray written = folder.read(contextFile);

    const auto reopened = openStore();

    EXPECT_EQ(folder.read(backupFile), written);
    // Had the second start rewritten the file, it would carry a new edition and the bytes would
    // differ.
    EXPECT_EQ(folder.read(contextFile), written);
    EXPECT_EQ(reopened->windows().size(), 1);
}

TEST_F(ContextFile, ReadsEveryFieldAndWritesTheSameDocumentBack) {
    const QByteArray original = fixture(QStringLiteral("context-current.json"));
    folder.write(contextFile, original);

    const auto store = openStore();

    // The last field keeps three stored states apart: true, missing and false. Missing and false
    // both mean an ordinary window, but each must be written back as it was read.
    EXPECT_EQ(store->windows(), (QList<ContextWindow>{{coreID, "Grundwissen", 400, true},
                                                       {travelID, "Reise", 1000, std::nullopt},
                                                       {oldID, "Alt", 500, false}}));
    // The records cover fractions of a second, a time before the reference date (-86400.25 is a
    // day and a quarter of a second earlier) and each optional field left out at least once. A
    // lost field or a rounded date would show here.
    const QList<MemoryEntry> expected{
        {QUuid("E1000000-0000-4000-8000-000000000001"), referenceDate(739000000.125), MemoryEntry::Kind::note,
         "Der Nutzer wohnt in Bern", coreID, std::nullopt, 8},
        {QUuid("E1000000-0000-4000-8000-000000000002"), referenceDate(739000100.5), MemoryEntry::Kind::note,
         "Flug am 3. Mai", travelID, true, 6},
        {QUuid("E1000000-0000-4000-8000-000000000003"), referenceDate(-86400.25), MemoryEntry::Kind::note,
         "Notiz ohne Zählung", oldID, std::nullopt, std::nullopt},
        {QUuid("E1000000-0000-4000-8000-000000000004"), referenceDate(739100000), MemoryEntry::Kind::chat,
         "Nutzer: Wie warm wird es?\nKI: 21 Grad.", std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(store->entries(), expected);
    EXPECT_EQ(store->coreWindow()->id, coreID);
    EXPECT_EQ(folder.read(backupFile), original);
    EXPECT_EQ(folder.read(contextFile), original) << "a file that decodes is not rewritten at the start";

    // Writes without changing any content, so a difference from the original can come only from
    // reading or encoding.
    forceSave(*store);
    const QByteArray written = folder.read(contextFile);
    EXPECT_EQ(withoutEdition(written), json(original));
    // Qt writes object keys in sorted order, so equal bytes pin the order of the keys as well as
    // the spacing; edition sorts before entries and windows and so comes first.
    EXPECT_EQ(written, json(written).toJson(QJsonDocument::Compact)) << "compact, no indentation";
}

TEST_F(ContextFile, ReadsLowerCaseIdsAndWritesThemUpperCase) {
    QByteArray lowered = fixture(QStringLiteral("context-current.json"));
    // replace changes each occurrence, so the window's own id and the note's reference to it are
    // both lowered.
    lowered.replace("5A9E2C44-1B7D-4F03-8E2A-6C1D9B3F7A02", "5a9e2c44-1b7d-4f03-8e2a-6c1d9b3f7a02");
    folder.write(contextFile, lowered);

    const auto store = openStore();
    ASSERT_EQ(store->windows().size(), 3);
    EXPECT_EQ(store->windows()[1].id, travelID);
    EXPECT_EQ(store->entries()[1].windowID, travelID);

    forceSave(*store);
    // JSON strings are compared with regard to case, so this holds only if the lowered ids came
    // back in upper case.
    EXPECT_EQ(withoutEdition(folder.read(contextFile)), json(fixture(QStringLiteral("context-current.json"))));
}

TEST_F(ContextFile, MigratesTheOldestFormatIntoOneGeneralWindow) {
    folder.write(contextFile, fixture(QStringLiteral("context-oldest.json")));

    const auto store = openStore();

    const QList<ContextWindow> windows = store->windows();
    // The old file yields two windows, the core window in front and one general window that takes
    // in the notes; the chat entry stays without a window.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0].isCore());
    EXPECT_EQ(windows[1].name, "Allgemein");
    EXPECT_EQ(windows[1].capacity, 1500);
    EXPECT_EQ(windows[1].core, std::nullopt);

    const QList<MemoryEntry> entries = store->entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].windowID, windows[1].id) << "a note's old window id is replaced";
    EXPECT_EQ(entries[0].tokens, 7);
    EXPECT_EQ(entries[1].windowID, windows[1].id);
    EXPECT_EQ(entries[2].kind, MemoryEntry::Kind::chat);
    EXPECT_EQ(entries[2].windowID, std::nullopt);

    // The migrated content is already on disk in the current form, though no change has been made
    // since opening.
    EXPECT_EQ(MemoryFile::decode(folder.read(contextFile), MemoryFile::DateForm::referenceSeconds),
              (MemoryFile::Content{windows, entries}));
    // Unlike a file in the current form, the one read here is not copied as backup.
    EXPECT_FALSE(QFile::exists(folder.path(backupFile)));
}

TEST_F(ContextFile, AFileWithOneBadRecordIsSetAsideWholeAndTheBackupTakesOver) {
    const QByteArray backup = fixture(QStringLiteral("context-current.json"));
    for (const QString name : {"context-bad-kind.json", "context-window-without-capacity.json",
                               "context-bad-uuid.json", "context-tokens-as-text.json",
                               // Counts no window or note can have: their sum would overflow the budget.
                               "context-huge-tokens.json", "context-negative-capacity.json"}) {
        // The clock stands still through the loop, so the name of the copy is the same in each
        // round. In a shared folder it would be taken from the second round on.
        const ScratchFolder data;
        const QByteArray bad = fixture(name);
        data.write(contextFile, bad);
        data.write(backupFile, backup);

        ContextStore store(data.path(), clock());

        EXPECT_EQ(data.read(quarantineName()), bad) << name.toStdString();
        EXPECT_EQ(store.setAsidePath(), data.path(quarantineName()));
        EXPECT_EQ(store.windows().size(), 3) << "the backup's content, nothing of the bad file";
        EXPECT_EQ(store.entries().size(), 4);
        EXPECT_EQ(data.read(contextFile), bad) << "kept until the first change is saved";
        // The start must not copy the bad file over the backup, which holds the only readable
        // content left.
        EXPECT_EQ(data.read(backupFile), backup);
        // Falling back is not an error: setAsidePath carries the notice, and lastError stays free
        // for saves that fail.
        EXPECT_TRUE(store.lastError().isEmpty());

        store.archive("Nutzer: x\nKI: y");
        // The backup's 4 entries and the archived one make 5. This save replaces the bad file,
        // whose bytes by now lie in the copy aside.
        EXPECT_EQ(MemoryFile::decode(data.read(contextFile), MemoryFile::DateForm::referenceSeconds)->entries.size(), 5);
    }
}

TEST_F(ContextFile, ABrokenFileIsSetAsideOnceAndOnlyADifferentOneGetsAnotherCopy) {
    const QByteArray bad = fixture(QStringLiteral("context-bad-kind.json"));
    folder.write(contextFile, bad);
    folder.write(backupFile, fixture(QStringLiteral("context-current.json")));
    // Sorting by name puts the copies in order of time, as the names differ only in the seconds;
    // the last comparison of the two names relies on it.
    const auto copies = [&] {
        return QDir(folder.path()).entryList({QStringLiteral("context.unlesbar-*.json")}, QDir::Files, QDir::Name);
    };
    // Taken before the clock moves, as the same call an hour later gives another name.
    const QString first = quarantineName();

    EXPECT_EQ(openStore()->setAsidePath(), folder.path(first));
    for (int start = 1; start <= 3; ++start) {
        // With a new hour a second copy would get a new name, so it would show up in the list and
        // could not hide behind the first.
        now = now.addSecs(3600);
        const auto store = openStore();
        EXPECT_EQ(store->setAsidePath(), QString()) << "no notice at start " << start;
        EXPECT_TRUE(store->lastError().isEmpty());
        EXPECT_EQ(store->windows().size(), 3) << "the backup still takes over";
    }
    EXPECT_EQ(copies(), QStringList{first});
    EXPECT_EQ(folder.read(contextFile), bad);

    // Other bad content is a new loss to guard against, so it gets its own copy and its own
    // notice, although a copy from earlier exists.
    const QByteArray otherBad = fixture(QStringLiteral("context-bad-uuid.json"));
    folder.write(contextFile, otherBad);
    now = now.addSecs(3600);
    EXPECT_EQ(openStore()->setAsidePath(), folder.path(quarantineName()));
    EXPECT_EQ(copies(), (QStringList{first, quarantineName()}));
    EXPECT_EQ(folder.read(quarantineName()), otherBad);
}

TEST_F(ContextFile, APipeInPlaceOfTheFileIsNotWaitedForAndNothingIsWritten) {
    folder.write(backupFile, fixture(QStringLiteral("context-current.json")));
    // Opening a pipe for reading normally blocks until a writer comes, so a start that simply
    // opened the file would hang here.
    const Fifo pipe(folder.path(contextFile));

    const auto store = openStore();

    EXPECT_EQ(store->setAsidePath(), QString());
    EXPECT_TRUE(store->lastError().contains(QStringLiteral("context.json"))) << store->lastError().toStdString();
    EXPECT_EQ(store->windows().size(), 3) << "the backup takes over";
    // Nothing was put aside for the pipe, so this save must be held back; a replacing write would
    // leave a regular file, which the next line would find.
    forceSave(*store);
    EXPECT_FALSE(QFileInfo(folder.path(contextFile)).isFile()) << "the pipe is not replaced";
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("context.unlesbar-*")}).isEmpty());
}

TEST_F(ContextFile, WithoutABackupAnUnreadableFileLeavesOnlyANewCoreWindow) {
    const QByteArray bad = fixture(QStringLiteral("context-bad-kind.json"));
    folder.write(contextFile, bad);
    // The backup cannot be decoded either, so there is nothing left to take over. The main file is
    // still put aside.
    folder.write(backupFile, "not json either");

    const auto store = openStore();

    EXPECT_EQ(folder.read(quarantineName()), bad);
    ASSERT_EQ(store->windows().size(), 1);
    // An id other than coreID marks the window as newly made.
    EXPECT_NE(store->windows().first().id, coreID);
    EXPECT_TRUE(store->entries().isEmpty());
}

TEST_F(ContextFile, WhenTheCopyAsideFailsNothingIsWrittenAndTheFailureIsShown) {
    const QByteArray bad = fixture(QStringLiteral("context-bad-kind.json"));
    folder.write(contextFile, bad);
    // Occupies the very name the clock gives for this second, so the copy cannot be made without
    // overwriting an earlier one.
    folder.write(quarantineName(), "an earlier copy in the same second");

    const auto store = openStore();
    ASSERT_FALSE(store->lastError().isEmpty());
    EXPECT_TRUE(store->lastError().contains("context.json"));
    EXPECT_EQ(store->setAsidePath(), QString()) << "nothing lies aside";

    const ContextWindow core = *store->coreWindow();
    // With no copy aside, the file on disk is the only place that holds the unreadable data, and a
    // save would destroy it. The outcome therefore has to be notSaved, while the note is kept in
    // the running store.
    EXPECT_EQ(TestTasks::wait(store->addNote("Der Nutzer mag Tee", core, false)), ContextStore::NoteOutcome::notSaved);
    EXPECT_EQ(store->notes(core).size(), 1) << "the change lives on in memory";
    EXPECT_EQ(folder.read(contextFile), bad);
    EXPECT_EQ(folder.read(quarantineName()), "an earlier copy in the same second");
    EXPECT_FALSE(store->lastError().isEmpty());
}

TEST_F(ContextFile, AMissingCoreWindowIsPutInFrontAndSaved) {
    folder.write(contextFile, fixture(QStringLiteral("context-without-core.json")));

    const auto store = openStore();

    const QList<ContextWindow> windows = store->windows();
    ASSERT_EQ(windows.size(), 3);
    EXPECT_TRUE(windows[0].isCore());
    EXPECT_EQ(windows[0].name, "Grundwissen");
    EXPECT_EQ(windows[1].id, oldID) << "a stored false is no core window";
    EXPECT_EQ(windows[2].id, travelID);
    EXPECT_EQ(store->coreWindow(), windows[0]);
    // The added core window must already be in the file without any change by the user; otherwise
    // each start would make another with a new id.
    EXPECT_EQ(MemoryFile::decode(folder.read(contextFile), MemoryFile::DateForm::referenceSeconds)->windows, windows);
}

TEST_F(ContextFile, AFailedWriteIsReportedUntilAWriteSucceeds) {
    const auto store = openStore();
    // Counts changes of the message: one when the write fails, a second when the next success
    // clears it.
    QSignalSpy errors(store.get(), &ContextStore::errorChanged);
    // A directory in the file's place makes the atomic replace fail, also for root.
    QFile::remove(folder.path(contextFile));
    QDir(folder.path()).mkpath("context.json/blocker");

    store->archive("Nutzer: a\nKI: b");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_EQ(store->entries().size(), 1);

    QDir(folder.path(contextFile)).removeRecursively();
    store->archive("Nutzer: c\nKI: d");
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(store->lastError().isEmpty());
    // Both entries are in the file: a save writes the whole state, so the one whose own save
    // failed goes along with the next.
    EXPECT_EQ(MemoryFile::decode(folder.read(contextFile), MemoryFile::DateForm::referenceSeconds)->entries.size(), 2);
}

// With no room even for the lock file, or room for part of the file, the message says the
// file was not written, in the interface language; never that another process holds it.
TEST_F(ContextFile, AWriteWithoutRoomSaysTheFileWasNotWritten) {
    struct Case {
        rlim_t room;
        const char* language;
        QString expected;
    };
    // 0 bytes leave no room for any content at all, while 2000 let a write begin that cannot hold
    // the 4000 characters archived below. Both must end in the same message, and the changing
    // language shows that it is chosen at the time of the failure.
    const Case cases[] = {
        {0, "de-DE", QStringLiteral("Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben.")},
        {2000, "de-DE", QStringLiteral("Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben.")},
        {0, "en-GB", QStringLiteral("Saving failed: “context.json” could not be written.")},
        {2000, "sv-SE", QStringLiteral("Det gick inte att spara: ”context.json” kunde inte skrivas.")},
    };
    for (const Case& c : cases) {
        Lang::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(c.language)});
        const auto store = openStore();
        const QByteArray before = folder.read(contextFile);
        {
            // The block ends the guard's life before the file is read and the next round opens its
            // store.
            const FileSizeLimit fullDisk(c.room);
            store->archive(QStringLiteral("Nutzer: ") + QString(4000, u'x'));
        }
        EXPECT_EQ(store->lastError(), c.expected) << c.room;
        EXPECT_EQ(folder.read(contextFile), before);
    }
}

TEST_F(ContextFile, AFullDiskKeepsTheFileAndItsBackupAndSaysSavingFailed) {
    // Leaves an entry in the file, and the next start copies that file as backup, so both hold
    // content that a failed write could damage.
    openStore()->archive(QStringLiteral("Nutzer: a\nKI: b"));
    const auto store = openStore();
    const QByteArray file = folder.read(contextFile);
    const QByteArray backup = folder.read(backupFile);
    QSignalSpy errors(store.get(), &ContextStore::errorChanged);

    {
        // Ten bytes more than the old file lets the new document begin and break off part way,
        // since its new entry alone has 2000 characters. Written in place, it would have ruined
        // the old content.
        const FileSizeLimit fullDisk(file.size() + 10);
        store->archive(QStringLiteral("Nutzer: ") + QString(2000, u'x'));
    }

    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(store->lastError().startsWith(QStringLiteral("Speichern fehlgeschlagen"))) << store->lastError().toStdString();
    EXPECT_EQ(folder.read(contextFile), file);
    EXPECT_EQ(folder.read(backupFile), backup);
    EXPECT_EQ(store->entries().size(), 2) << "kept in memory";
}

// The user's own copies beside the data files look like temporary names of old; only
// what a killed write of the app left (named with its mark) goes, whatever its age.
TEST_F(ContextFile, TheUsersCopiesBesideTheDataFilesSurviveStartsAndSaves) {
    // Each of these endings has six letters or digits, just like the random part of the leftovers
    // below (backup, Kopie2, a1b2c3 against Ab12Cd). Length and shape cannot tell them apart; the
    // mark in the name has to.
    const QStringList mine{QStringLiteral("context.json.backup"), QStringLiteral("chats.json.backup"),
                           QStringLiteral("context.json.Kopie2"), QStringLiteral("chats.json.Kopie2"),
                           QStringLiteral("context.json.a1b2c3"), QStringLiteral("chats.json.OLD123")};
    for (const QString& name : mine)
        folder.write(name, "mine");
    const QStringList leftovers{QStringLiteral("context.json.velmora-tmp-Ab12Cd"),
                                QStringLiteral("chats.json.velmora-tmp-x1Y2z3"),
                                QStringLiteral("context.backup.json.velmora-tmp-Q9w8E7")};
    for (const QString& name : leftovers)
        folder.write(name, "left by a killed write");

    // The second round starts with data files already there, so reading and copying the backup
    // also run beside the user's copies.
    for (int start = 0; start < 2; ++start) {
        const auto store = openStore();
        ChatHistory history(folder.path(), *store, clock());
        store->archive(QStringLiteral("Nutzer: a\nKI: b"));
        history.save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hallo"))}, {});
        ASSERT_TRUE(store->lastError().isEmpty());
        ASSERT_TRUE(history.lastError().isEmpty());
    }

    for (const QString& name : mine)
        EXPECT_EQ(folder.read(name), "mine") << name.toStdString();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(folder.path(name))) << name.toStdString();
}

// A kill can leave the lock files behind, empty; they name no holder, and none lives.
TEST_F(ContextFile, LockFilesLeftByAKillHoldUpNoSave) {
    folder.write(QStringLiteral("context.json.lock"), {});
    folder.write(QStringLiteral("chats.json.lock"), {});
    const auto store = openStore();
    ChatHistory history(folder.path(), *store, clock());

    EXPECT_TRUE(addNote(*store, QStringLiteral("Der Nutzer heißt Ada."), *store->coreWindow()));
    history.save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hallo"))}, {});

    EXPECT_EQ(store->lastError(), QString());
    EXPECT_EQ(history.lastError(), QString());
    // Opens a new store from the folder, which shows that the note reached the file and not just
    // memory. The window from the first store fits, as its id was saved too.
    EXPECT_EQ(openStore()->notes(*store->coreWindow()).size(), 1);
    EXPECT_EQ(ChatHistory(folder.path(), *store, clock()).chats().size(), 1);
}

// NFS without a lock daemon gives no locks: notes and chats are saved as they were before
// there were any, and no save leaves a temporary beside its file.
TEST_F(ContextFile, WhereTheFileSystemKeepsNoLocksNotesAndChatsAreSaved) {
    // Has to be in place before the stores open, so that their first lock calls already meet it.
    const LockCallDouble noLocks(LockCallDouble::Behaviour::noLocks);
    const auto store = openStore();
    ChatHistory history(folder.path(), *store, clock());

    EXPECT_TRUE(addNote(*store, QStringLiteral("Der Nutzer heißt Ada."), *store->coreWindow()));
    history.save(QUuid::createUuid(), {ChatMessage(true, QStringLiteral("Hallo"))}, {});

    // Guards the test itself: with no lock call counted, the double was not in use and the saves
    // below would prove nothing about missing locks.
    EXPECT_GT(LockCallDouble::calls(), 0);
    EXPECT_EQ(store->lastError(), QString());
    EXPECT_EQ(history.lastError(), QString());
    EXPECT_EQ(openStore()->notes(*store->coreWindow()).size(), 1);
    EXPECT_EQ(ChatHistory(folder.path(), *store, clock()).chats().size(), 1);
    // Hidden files are listed too, so a temporary whose name begins with a dot would not be
    // overlooked.
    const QStringList temporaries = QDir(folder.path()).entryList({QStringLiteral("*.velmora-tmp-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(u' ').toStdString();
}

// A note, a move or an import the file did not take is never reported as done.
TEST_F(ContextFile, AChangeTheFileDidNotTakeIsNotReportedAsDone) {
    const auto store = openStore();
    const ContextWindow travel = addWindow(*store, QStringLiteral("Reise"), 1000);
    ASSERT_TRUE(addNote(*store, QStringLiteral("Flug am 3. Mai"), travel));
    // move needs the entry as the store holds it, with its id and window; the note just added is
    // the last.
    const MemoryEntry flight = store->entries().last();
    // A valid backup with one window and no notes, so the import can fail only at the write, and
    // the count of entries at the end stays easy to follow.
    const QByteArray backup =
        MemoryFile::encodeBackup({{ContextWindow{QUuid::createUuid(), QStringLiteral("Arbeit"), 500, std::nullopt}}, {}});
    // A directory in the file's place makes every write fail, also for root.
    QFile::remove(folder.path(contextFile));
    QDir(folder.path()).mkpath(QStringLiteral("context.json/blocker"));
    const QString failed = QStringLiteral("Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben.");

    EXPECT_EQ(TestTasks::wait(store->addNote(QStringLiteral("Hotel in Bern"), travel, false)),
              ContextStore::NoteOutcome::notSaved);
    // The move gives no new text, yet it changes the file's content and so has to report a failed
    // write just as a new note does.
    EXPECT_EQ(TestTasks::wait(store->move(flight, *store->coreWindow())), ContextStore::NoteOutcome::notSaved);
    // importData returns the message itself where the other two return an outcome, so the text
    // must equal the one in lastError.
    EXPECT_EQ(store->importData(backup), failed);
    EXPECT_EQ(store->lastError(), failed);

    QDir(folder.path(contextFile)).removeRecursively();
    EXPECT_EQ(TestTasks::wait(store->addNote(QStringLiteral("Zug um 9"), travel, false)),
              ContextStore::NoteOutcome::saved);
    // Flug, Hotel and Zug make 3: the move changes a window and not the count, and the import
    // brings no notes.
    EXPECT_EQ(MemoryFile::decode(folder.read(contextFile), MemoryFile::DateForm::referenceSeconds)->entries.size(), 3)
        << "what the failed saves kept in memory is written with the next one";
}

TEST_F(ContextFile, AFileLargerThanTheAppReadsIsNeverWritten) {
    // Works on the file directly, without a store; the name is given without its ending, and the
    // file is context.json.
    GuardedFile file(folder.path(), "context", {});
    ASSERT_TRUE(file.write("{\"windows\":[],\"entries\":[]}"));

    // One byte above the read cap is the smallest size that must be refused. If it were written,
    // the next start could not read it back.
    EXPECT_FALSE(file.write(QByteArray(AtomicFile::defaultReadCap + 1, ' ')));

    // The refusal comes before the old file is touched, so the short document from the first write
    // is still there.
    EXPECT_EQ(folder.read(contextFile), "{\"windows\":[],\"entries\":[]}");
    EXPECT_EQ(file.lastError(),
              "Speichern fehlgeschlagen: „context.json“ würde größer als 256 MB und ließe sich nicht mehr lesen.");
}
