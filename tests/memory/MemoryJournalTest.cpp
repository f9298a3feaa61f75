#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "memory/MemoryJournal.h"

#include <QFile>

using namespace MemoryTesting;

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

    ASSERT_TRUE(ContextStore::archiveUnread(folder.path(), QStringLiteral("  Nutzer: a\nKI: 1\n"), clock()));
    EXPECT_EQ(file(), before) << "the memory file is neither read nor rewritten";

    auto store = openStore();
    EXPECT_EQ(texts(store->entries()), (QStringList{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: a\nKI: 1")}));
    EXPECT_EQ(store->entries().last().date, now);
    store->archive(QStringLiteral("Nutzer: b\nKI: 2"));
    EXPECT_EQ(file(), before) << "an append goes into the journal";
    EXPECT_EQ(folder.read(QStringLiteral("context.journal")).count('\n'), 2) << "a line each, nothing between";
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
        if (c.appendSecond)
            ASSERT_TRUE(journal.append({second}));
        EXPECT_EQ(texts(openStore()->entries()), texts(inFile) + c.added);
    }
}

// The app's store is open while a command adds its exchange: the app's next write keeps it,
// whether that write appends or rewrites the file, and a delete of the app's stays a delete.
TEST_F(MemoryJournalTest, AnOpenStoreKeepsWhatACommandAddedMeanwhile) {
    const ContextWindow core = startWithANote();
    auto app = openStore();
    app->archive(QStringLiteral("Nutzer: app\nKI: 1"));
    ASSERT_TRUE(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: befehl\nKI: 2"), clock()));
    app->archive(QStringLiteral("Nutzer: app\nKI: 3"));
    const QStringList all{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: app\nKI: 1"),
                          QStringLiteral("Nutzer: app\nKI: 3"), QStringLiteral("Nutzer: befehl\nKI: 2")};
    QStringList onDisk = texts(entriesOnDisk(folder).value());
    onDisk.sort();
    EXPECT_EQ(onDisk, all);

    ASSERT_TRUE(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: befehl\nKI: 4"), clock()));
    app->remove(app->notes(core).first());
    onDisk = texts(entriesOnDisk(folder).value());
    onDisk.sort();
    EXPECT_EQ(onDisk, (all.mid(1) + QStringList{QStringLiteral("Nutzer: befehl\nKI: 4")}));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(texts(openStore()->entries()), texts(app->entries()));
}

// Appends stay cheap while the journal is small beside the file; past that the next write
// takes it in, and a command leaves the exchange to a store that reads the memory.
TEST_F(MemoryJournalTest, ADueJournalGoesIntoTheFile) {
    EXPECT_FALSE(MemoryJournal::isDue(256 * 1024, 0));
    EXPECT_TRUE(MemoryJournal::isDue(256 * 1024 + 1, 0));
    EXPECT_FALSE(MemoryJournal::isDue(1024 * 1024, 8 * 1024 * 1024));
    EXPECT_TRUE(MemoryJournal::isDue(1024 * 1024 + 1, 8 * 1024 * 1024));

    startWithANote();
    const QString longAnswer(4000, u'x');
    while (!MemoryJournal::isDue(MemoryJournal(folder.path()).size(), file().size()))
        ASSERT_TRUE(ContextStore::archiveUnread(folder.path(), longAnswer, clock()));
    EXPECT_FALSE(ContextStore::archiveUnread(folder.path(), QStringLiteral("Nutzer: noch\nKI: eins"), clock()));

    auto store = openStore();
    const qsizetype count = store->entries().size();
    store->archive(QStringLiteral("Nutzer: noch\nKI: eins"));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(MemoryFile::decode(file(), MemoryFile::DateForm::referenceSeconds)->entries.size(), count + 1);
}
