#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "memory/MemoryJournal.h"

#include "platform/store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

using namespace MemoryTesting;

namespace {
constexpr auto appended = ContextStore::UnreadArchive::appended;
}

namespace {
// Entries added since the memory file was last written whole go into a journal beside it.
class MemoryJournalTest : public MemoryTest {
protected:
    QByteArray file() const { return folder.read(QStringLiteral("context.json")); }
    bool hasJournal() const { return QFile::exists(folder.path(QStringLiteral("context.journal"))); }
    static QStringList texts(const QList<MemoryEntry>& entries) { return strings(entries, &MemoryEntry::text); }
    static MemoryEntry exchange(const QString& text) {
        return {QUuid::createUuid(), referenceDate(700'000'000), MemoryEntry::Kind::chat, text, {}, {}, {}};
    }
    // A memory file with one note, written whole.
    ContextWindow startWithANote() {
        const auto store = openStore();
        const ContextWindow core = *store->coreWindow();
        EXPECT_TRUE(addNote(*store, QStringLiteral("Der Nutzer heißt Ada."), core));
        store->rename(core, QStringLiteral("Kern"));
        EXPECT_FALSE(hasJournal());
        return *store->coreWindow();
    }
};
}

TEST_F(MemoryJournalTest, AnExchangeArchivedUnreadReachesTheNextStoreAndTheFileAtItsNextWholeWrite) {
    const ContextWindow core = startWithANote();
    const QByteArray before = file();

    ASSERT_EQ(ContextStore::archiveUnread(folder.path(), QStringLiteral("  Nutzer: a\nKI: 1\n"), clock()), appended);
    EXPECT_EQ(file(), before) << "the memory file is neither read nor rewritten";

    auto store = openStore();
    EXPECT_EQ(texts(store->entries()), (QStringList{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: a\nKI: 1")}));
    EXPECT_EQ(store->entries().last().date, now);
    store->archive(QStringLiteral("Nutzer: b\nKI: 2"));
    EXPECT_EQ(file(), before) << "an append goes into the journal";
    EXPECT_EQ(folder.read(QStringLiteral("context.journal")).count('\n'), 3) << "the file it extends, then a line each";
    EXPECT_EQ(entriesOnDisk(folder), store->entries());

    store->rename(core, QStringLiteral("Grundwissen"));
    EXPECT_FALSE(hasJournal()) << "a whole write takes the journal in";
    EXPECT_EQ(MemoryFile::decode(file(), MemoryFile::DateForm::referenceSeconds)->entries, store->entries());
    EXPECT_EQ(openStore()->entries(), store->entries());
}

// A kill cuts a line short; a crash between the whole write and the journal's removal leaves
// entries the file has. Neither loses or repeats anything else.
TEST_F(MemoryJournalTest, CutAndRepeatedLinesCostNothingElse) {
    startWithANote();
    const MemoryEntry first = exchange(QStringLiteral("Nutzer: eins\nKI: 1"));
    const MemoryEntry second = exchange(QStringLiteral("Nutzer: zwei\nKI: 2"));
    const QByteArray line = MemoryFile::encodeEntry(first) + '\n';
    const QList<MemoryEntry> inFile = openStore()->entries();
    const QByteArray fileLine = MemoryFile::encodeEntry(inFile.first()) + '\n';
    const struct {
        const char* what;
        QByteArray journal;
        bool appendSecond;
        QStringList added;
    } cases[] = {
        {"a whole line", line, false, {first.text}},
        {"the last line cut short", line + line.left(40), false, {first.text}},
        {"a line appended after a cut one", line.left(40), true, {second.text}},
        {"a line the file holds", fileLine + line, false, {first.text}},
        {"the same line twice", line + line, false, {first.text}},
        {"no entry", "[1,2]\n{\"kind\":\"chat\"}\n" + line, false, {first.text}},
    };
    const MemoryJournal journal(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QStringLiteral("context.journal"), c.journal);
        if (c.appendSecond) {
            ASSERT_TRUE(journal.append(MemoryJournal::added({second}), journal.currentBase()));
        }
        EXPECT_EQ(texts(openStore()->entries()), texts(inFile) + c.added);
    }
}

// The app's store is open while a command adds its exchange: the app's next write keeps it,
// whether that write appends or rewrites the file, and a delete of the app's stays a delete.
TEST_F(MemoryJournalTest, AnOpenStoreKeepsWhatACommandAddedMeanwhile) {
    const ContextWindow core = startWithANote();
    auto app = openStore();
    app->archive(QStringLiteral("Nutzer: app\nKI: 1"));
    ASSERT_EQ(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: befehl\nKI: 2"), clock()), appended);
    app->archive(QStringLiteral("Nutzer: app\nKI: 3"));
    const QStringList all{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: app\nKI: 1"),
                          QStringLiteral("Nutzer: app\nKI: 3"), QStringLiteral("Nutzer: befehl\nKI: 2")};
    QStringList onDisk = texts(entriesOnDisk(folder).value());
    onDisk.sort();
    EXPECT_EQ(onDisk, all);

    ASSERT_EQ(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: befehl\nKI: 4"), clock()), appended);
    app->remove(app->notes(core).first());
    onDisk = texts(entriesOnDisk(folder).value());
    onDisk.sort();
    EXPECT_EQ(onDisk, (all.mid(1) + QStringList{QStringLiteral("Nutzer: befehl\nKI: 4")}));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(texts(openStore()->entries()), texts(app->entries()));
}

// Appends stay cheap while the journal is small beside the file; past that the next write
// of a store takes it in. A command only appends, until no store folded the journal for long.
TEST_F(MemoryJournalTest, ADueJournalGoesIntoTheFile) {
    EXPECT_FALSE(MemoryJournal::isDue(256 * 1024, 0));
    EXPECT_TRUE(MemoryJournal::isDue(256 * 1024 + 1, 0));
    EXPECT_FALSE(MemoryJournal::isDue(1024 * 1024, 8 * 1024 * 1024));
    EXPECT_TRUE(MemoryJournal::isDue(1024 * 1024 + 1, 8 * 1024 * 1024));
    EXPECT_FALSE(MemoryJournal::isOverdue(8 * 256 * 1024, 0));
    EXPECT_TRUE(MemoryJournal::isOverdue(8 * 256 * 1024 + 1, 0));

    startWithANote();
    const QString longAnswer(4000, u'x');
    const QByteArray before = file();
    while (!MemoryJournal::isDue(MemoryJournal(folder.path()).size(), file().size()))
        ASSERT_EQ(ContextStore::archiveUnread(folder.path(), longAnswer, clock()), appended);
    EXPECT_EQ(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: noch\nKI: eins"), clock()), appended)
        << "a due journal is left to a store";
    EXPECT_EQ(file(), before);
    while (!MemoryJournal::isOverdue(MemoryJournal(folder.path()).size(), file().size()))
        ASSERT_EQ(ContextStore::archiveUnread(folder.path(), longAnswer, clock()), appended);
    EXPECT_EQ(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: noch\nKI: zwei"), clock()),
              ContextStore::UnreadArchive::overdue);

    auto store = openStore();
    const qsizetype count = store->entries().size();
    store->archive(QStringLiteral("Nutzer: noch\nKI: drei"));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(MemoryFile::decode(file(), MemoryFile::DateForm::referenceSeconds)->entries.size(), count + 1);
}

// A line the journal cannot read is set aside with the journal, as an unreadable memory file
// is, before the next whole write removes the journal; a line with Windows line ends is read.
TEST_F(MemoryJournalTest, UnreadableLinesAreSetAsideNotLost) {
    const MemoryEntry good = exchange(QStringLiteral("Nutzer: gut\nKI: 1"));
    const QByteArray line = MemoryFile::encodeEntry(exchange(QStringLiteral("Nutzer: Wolkenpfote\nKI: 2")));
    const QByteArray dateAsText = QByteArray(line).replace("\"date\":700000000", "\"date\":\"2023-03-07T10:13:20Z\"");
    const struct {
        const char* what;
        QByteArray line;
        bool read;
    } cases[] = {
        {"windows line ends", line + '\r', true},
        {"an unknown kind", QByteArray(line).replace("\"kind\":\"chat\"", "\"kind\":\"memo\""), false},
        {"a date as text", dateAsText, false},
        {"an unknown mark", "#move " + line, false},
    };
    startWithANote();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.read || c.line != line) << "the case spoils the line";
        folder.write(QStringLiteral("context.journal"), MemoryFile::encodeEntry(good) + "\r\n" + c.line + '\n');
        const auto store = openStore();
        const QStringList read = texts(store->entries());
        EXPECT_TRUE(read.contains(good.text));
        EXPECT_EQ(read.contains(QStringLiteral("Nutzer: Wolkenpfote\nKI: 2")), c.read);
        store->rename(*store->coreWindow(), QString::fromUtf8(c.what));
        ASSERT_FALSE(hasJournal());

        const QStringList copies = store->setAsideCopies();
        ASSERT_EQ(copies.size(), c.read ? 0 : 1);
        if (!c.read) {
            EXPECT_TRUE(folder.read(QFileInfo(copies.first()).fileName()).contains(c.line));
        }
        EXPECT_EQ(MemoryFile::decode(file(), MemoryFile::DateForm::referenceSeconds)->entries.size(), c.read ? 3 : 2);
        store->removeSetAsideCopies();
        EXPECT_TRUE(store->setAsideCopies().isEmpty());
        store->clearChats();
    }
}

// A turn that moves a note and condenses a window's automatic notes changes a few entries: its
// edits and removals are lines of the journal, and the file is written whole only when the
// journal goes into it. A start reads the same memory from the file and the lines.
TEST_F(MemoryJournalTest, EditsAndRemovalsAreLinesUntilAWholeWriteTakesThemIn) {
    const ContextWindow core = startWithANote();
    auto store = openStore();
    const ContextWindow travel = addWindow(*store, QStringLiteral("Reise"), 1000);
    ASSERT_TRUE(addNote(*store, QStringLiteral("Flug am 3. Mai"), travel, true));
    ASSERT_TRUE(addNote(*store, QStringLiteral("Hotel in Lund"), travel, true));
    store->rename(travel, QStringLiteral("Reise im Mai"));
    const QByteArray before = file();
    ASSERT_FALSE(hasJournal());

    {
        ContextStore::SaveBatch batch(*store);
        ASSERT_EQ(TestTasks::wait(store->move(store->notes(core).first(), store->regularWindows().first())),
                  ContextStore::NoteOutcome::saved);
        TestTasks::wait(store->replaceAutoNotes(store->regularWindows().first(), {QStringLiteral("Reise nach Lund im Mai")}));
        ASSERT_TRUE(TestTasks::wait(batch.closeInBackground()));
    }

    EXPECT_EQ(file(), before) << "no whole write for a turn's edits";
    const QByteArray journal = folder.read(QStringLiteral("context.journal"));
    EXPECT_EQ(journal.count("\n#edit {"), 1) << journal.toStdString();
    EXPECT_EQ(journal.count("\n#remove "), 2) << journal.toStdString();
    const QStringList expected{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Reise nach Lund im Mai")};
    EXPECT_EQ(texts(store->entries()), expected);
    EXPECT_EQ(entriesOnDisk(folder), store->entries());
    EXPECT_EQ(openStore()->entries(), store->entries()) << "a start reads the lines in their order";

    store->rename(core, QStringLiteral("Kern"));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(MemoryFile::decode(file(), MemoryFile::DateForm::referenceSeconds)->entries, store->entries());
    EXPECT_FALSE(file().contains("Hotel in Lund")) << "the fold leaves out what the lines removed";
}

// The lines of a journal change what the file holds in their order; an older journal of
// added entries alone reads as before, and a line whose entry is gone changes nothing.
TEST_F(MemoryJournalTest, EditAndRemovalLinesChangeTheFileInTheirOrder) {
    startWithANote();
    const MemoryEntry note = openStore()->entries().first();
    MemoryEntry edited = note;
    edited.text = QStringLiteral("Der Nutzer heißt Ada Lovelace.");
    const MemoryEntry added = exchange(QStringLiteral("Nutzer: eins\nKI: 1"));
    const QByteArray addLine = MemoryFile::encodeEntry(added) + '\n';
    const QByteArray editLine = "#edit " + MemoryFile::encodeEntry(edited) + '\n';
    const QByteArray removeLine = "#remove " + note.id.toString(QUuid::WithoutBraces).toUpper().toLatin1() + '\n';
    const QByteArray removeAdded = "#remove " + added.id.toString(QUuid::WithoutBraces).toLatin1() + "\r\n";
    const struct {
        const char* what;
        QByteArray journal;
        QStringList texts;
    } cases[] = {
        {"an older journal: added entries alone", addLine, {note.text, added.text}},
        {"an edit", editLine, {edited.text}},
        {"a removal", removeLine, {}},
        {"an edit after the removal", removeLine + editLine, {}},
        {"added, then removed, in lower case with a windows line end", addLine + removeAdded, {note.text}},
        {"a line the file holds, after its removal (a crash's leftover)",
         removeLine + MemoryFile::encodeEntry(note) + '\n', {}},
        {"an edit of an entry no one has", "#edit " + MemoryFile::encodeEntry(added) + '\n', {note.text}},
        {"an edit cut short by a kill", editLine.left(30), {note.text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QStringLiteral("context.journal"), c.journal);
        const auto store = openStore();
        EXPECT_EQ(texts(store->entries()), c.texts);
        EXPECT_TRUE(store->setAsideCopies().isEmpty());
    }
}

// Another process's edits and removals (lines of its journal) and this store's own meet in
// the next write: each keeps its changes, and what either removed stays removed.
TEST_F(MemoryJournalTest, AnOpenStoreKeepsWhatAnotherEditedOrRemovedMeanwhile) {
    const ContextWindow core = startWithANote();
    {
        const auto setUp = openStore();
        const ContextWindow travel = addWindow(*setUp, QStringLiteral("Reise"), 1000);
        ASSERT_TRUE(addNote(*setUp, QStringLiteral("Flug am 3. Mai"), travel, true));
        ASSERT_TRUE(addNote(*setUp, QStringLiteral("Hotel in Lund"), travel, true));
        setUp->rename(core, QStringLiteral("Grundwissen"));
    }
    auto app = openStore();
    auto other = openStore();
    const ContextWindow travel = app->regularWindows().first();
    const MemoryEntry flight = app->notes(travel).first();

    TestTasks::wait(other->replaceAutoNotes(travel, {QStringLiteral("Reise nach Lund")}));
    other->archive(QStringLiteral("Nutzer: andere\nKI: 1"));
    ASSERT_TRUE(hasJournal());
    ASSERT_EQ(TestTasks::wait(app->move(flight, *app->coreWindow())), ContextStore::NoteOutcome::saved);
    app->archive(QStringLiteral("Nutzer: app\nKI: 2"));

    const QStringList expected{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Reise nach Lund"),
                               QStringLiteral("Nutzer: andere\nKI: 1"), QStringLiteral("Nutzer: app\nKI: 2")};
    EXPECT_EQ(texts(app->entries()), expected) << "the note the other removed stays removed, though moved here";
    EXPECT_EQ(texts(openStore()->entries()), expected);
}

// A crash may cut the lines of one write short, at a line's end or inside one: whatever part
// reached the disk, the condensed window keeps its old notes or has the new one.
TEST_F(MemoryJournalTest, ACondensingCutShortAnywhereLosesNoNote) {
    startWithANote();
    QByteArray whole;
    {
        auto store = openStore();
        const ContextWindow travel = addWindow(*store, QStringLiteral("Reise"), 1000);
        ASSERT_TRUE(addNote(*store, QStringLiteral("Flug am 3. Mai"), travel, true));
        ASSERT_TRUE(addNote(*store, QStringLiteral("Hotel in Lund"), travel, true));
        store->rename(travel, QStringLiteral("Reise im Mai"));
        ASSERT_FALSE(hasJournal());
        TestTasks::wait(store->replaceAutoNotes(store->regularWindows().first(), {QStringLiteral("Flug und Hotel im Mai")}));
        whole = folder.read(QStringLiteral("context.journal"));
    }
    ASSERT_EQ(whole.count('\n'), 4) << "the file it extends, the new note and two removals";
    for (qsizetype cut = whole.indexOf('\n') + 1; cut <= whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        folder.write(QStringLiteral("context.journal"), whole.left(cut));
        const QStringList read = texts(openStore()->entries());
        EXPECT_TRUE(read.contains(QStringLiteral("Flug und Hotel im Mai"))
                    || (read.contains(QStringLiteral("Flug am 3. Mai")) && read.contains(QStringLiteral("Hotel in Lund"))))
            << read.join(QStringLiteral(" | ")).toStdString();
    }
}

namespace {
// Runs a copying tool as a user would; true when it ended well.
bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// The memory file written anew under another inode, as a restore or another mount gives it.
bool rewrittenInPlace(const QString& folder) {
    const QString file = folder + QStringLiteral("/context.json");
    return run(QStringLiteral("cp"), {QStringLiteral("-p"), file, file + QStringLiteral(".neu")})
        && QFile::remove(file) && QFile::rename(file + QStringLiteral(".neu"), file);
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}
}

// A copy, a tar round trip, a move or a restore of the data folder keeps every note and
// exchange of the journal: the journal names the file by the edition written in both.
TEST_F(MemoryJournalTest, ACopiedMovedOrRestoredFolderKeepsEveryLineOfItsJournal) {
    const struct {
        const char* what;
        std::function<bool(const QString& from, const QString& to)> copy;
    } copies[] = {
        {"cp -a", [](const QString& from, const QString& to) { return run("cp", {"-a", from, to}); }},
        {"cp -r", [](const QString& from, const QString& to) { return run("cp", {"-r", from, to}); }},
        {"a tar round trip",
         [](const QString& from, const QString& to) {
             return QDir().mkpath(to)
                 && run("sh", {"-c", "tar -C \"$0\" -cf - . | tar -C \"$1\" -xf -", from, to});
         }},
        {"a rename into another folder", [](const QString& from, const QString& to) { return QDir().rename(from, to); }},
        {"the file under a new inode",
         [](const QString& from, const QString& to) { return QDir().rename(from, to) && rewrittenInPlace(to); }},
    };
    const QStringList all{"Der Nutzer heißt Ada.", "Der Nutzer wohnt in Köln.", "Nutzer: hallo\nKI: hallo"};
    int run = 0;
    for (const auto& c : copies) {
        SCOPED_TRACE(c.what);
        const QString from = folder.path("from" + QString::number(++run));
        const QString to = folder.path("to" + QString::number(run) + "/Velmora");
        {
            ContextStore store(from, clock());
            ASSERT_TRUE(addNote(store, all[0], *store.coreWindow()));
            store.rename(*store.coreWindow(), "Kern");
            ASSERT_TRUE(addNote(store, all[1], *store.coreWindow()));
        }
        ASSERT_EQ(ContextStore::archiveUnread(from, all[2], clock()), appended);
        ASSERT_TRUE(QFile::exists(from + "/context.journal"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(c.copy(from, to));

        {
            ContextStore copied(to, clock());
            EXPECT_EQ(sorted(texts(copied.entries())), all);
            copied.rename(*copied.coreWindow(), "Grundwissen");
            EXPECT_FALSE(QFile::exists(to + "/context.journal")) << "a whole write took the journal in";
        }
        EXPECT_EQ(sorted(texts(ContextStore(to, clock()).entries())), all);
        if (QFile::exists(from))
            EXPECT_EQ(sorted(texts(ContextStore(from, clock()).entries())), all) << "the original keeps its own";
    }
}

// The same file on another device (a remount, an encrypted or network home) is still the
// file the journal extends, and appends go on in it.
TEST_F(MemoryJournalTest, AnotherDeviceOrInodeLeavesTheJournalWithItsFile) {
    startWithANote();
    ASSERT_EQ(ContextStore::archiveUnread(folder.path(), "Nutzer: eins\nKI: 1", clock()), appended);
    const MemoryJournal journal(folder.path());
    MemoryJournal::Base remounted = journal.currentBase();
    ASSERT_FALSE(remounted.edition.isNull());
    remounted.device += 1;
    remounted.inode += 7;
    EXPECT_FALSE(journal.read(remounted).folded);
    ASSERT_TRUE(journal.append(MemoryJournal::added({exchange("Nutzer: zwei\nKI: 2")}), remounted));
    EXPECT_EQ(journal.read(remounted).changes.size(), 2);

    MemoryJournal::Base anotherEdition = remounted;
    anotherEdition.edition = QUuid::createUuid();
    EXPECT_TRUE(journal.read(anotherEdition).folded) << "a fold wrote another edition";
}

// A file and a journal the previous version wrote name each other by device, inode and size.
// They load without loss in place and copied; a journal a fold left, with the file replaced
// after its last line, is still never read, even when the new file has the old one's size.
TEST_F(MemoryJournalTest, AJournalFromBeforeEditionsLoadsInPlaceAndCopiedButNotAfterItsFold) {
    const QString exchangeText = "Nutzer: alt\nKI: 1";
    const struct {
        const char* what;
        std::function<bool(const QString& from, const QString& to)> change;
        bool read;
    } cases[] = {
        {"in place", [](const QString& from, const QString& to) { return QDir().rename(from, to); }, true},
        {"cp -a", [](const QString& from, const QString& to) { return run("cp", {"-a", from, to}); }, true},
        {"the file replaced with the same bytes after the journal's last line",
         [](const QString& from, const QString& to) {
             QFile journal(from + "/context.journal");
             return journal.open(QIODevice::ReadWrite)
                 && journal.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime)
                 && rewrittenInPlace(from) && QDir().rename(from, to);
         },
         false},
        {"the file replaced by a larger one",
         [](const QString& from, const QString& to) {
             QFile file(from + "/context.json");
             QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
             bytes.replace("Ada", "Adalbert");
             return AtomicFile::write(from + "/context.json", bytes).ok && QDir().rename(from, to);
         },
         false},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = "old" + QString::number(++run);
        const QString from = folder.path(name);
        const QString to = folder.path("moved" + QString::number(run));
        {
            ContextStore store(from, clock());
            ASSERT_TRUE(addNote(store, "Der Nutzer heißt Ada.", *store.coreWindow()));
            store.rename(*store.coreWindow(), "Kern");
        }
        const auto content = MemoryFile::decode(folder.read(name + "/context.json"),
                                                MemoryFile::DateForm::referenceSeconds);
        ASSERT_TRUE(content && AtomicFile::write(from + "/context.json", MemoryFile::encode(*content)).ok);
        ASSERT_EQ(ContextStore::archiveUnread(from, exchangeText, clock()), appended);
        const QByteArray header = folder.read(name + "/context.journal").split('\n').first();
        ASSERT_TRUE(header.startsWith("#extends ") && header.count(':') == 2)
            << "the previous version's first line";
        ASSERT_TRUE(c.change(from, to));

        EXPECT_EQ(texts(ContextStore(to, clock()).entries()).contains(exchangeText), c.read);
        {
            ContextStore store(to, clock());
            store.rename(*store.coreWindow(), "Grundwissen");
        }
        EXPECT_FALSE(MemoryFile::edition(folder.read("moved" + QString::number(run) + "/context.json")).isNull())
            << "a whole write gives the file its edition";
        EXPECT_EQ(texts(ContextStore(to, clock()).entries()).contains(exchangeText), c.read);
    }
}
