/*
 * Opens several ContextStore objects on one folder and checks that what each one saves survives
 * the saves of the others. A store merges its changes with what another store wrote, and the tests
 * read the result back through entriesOnDisk or a freshly opened store. The later tests hold a
 * store's writes back with a SaveBatch and let closeInBackground write them on a worker, waiting
 * for the returned task with TestTasks::wait. Two of them fire aboutToQuit by hand to check that a
 * pending write is on disk once the handlers have returned.
 */
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "MemoryTesting.h"
#include "platform/store/FileLock.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>
#include <chrono>
#include <thread>

using namespace MemoryTesting;

namespace {
// Two stores on one folder stand for the app and a command-line question running at once.
class SharedFile : public MemoryTest {
protected:
    // The call is qualified because this member hides the helper of the same name. value() throws
    // if the helper returns nothing, so an unreadable file fails the test.
    QList<MemoryEntry> entriesOnDisk() const {
        return MemoryTesting::entriesOnDisk(folder).value();
    }
    // Sorting keeps the comparisons independent of the order in which a merge leaves the entries,
    // so expected lists must be written in sorted order too. Duplicates stay in, so an entry
    // merged twice fails the comparison.
    static QStringList texts(const QList<MemoryEntry>& entries) {
        QStringList list = strings(entries, &MemoryEntry::text);
        list.sort();
        return list;
    }
};
}

TEST_F(SharedFile, InterleavedSavesOfTwoStoresKeepEveryNoteAndExchange) {
    const auto app = openStore();
    const auto command = openStore();
    // This copy comes from app but also serves for the note added through command, as both stores
    // hold the same core window. The window count of 1 at the end checks that no second one came
    // into being.
    const ContextWindow core = *app->coreWindow();

    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    command->archive(QStringLiteral("Nutzer: b\nKI: 2"));
    ASSERT_TRUE(addNote(*app, QStringLiteral("Der Nutzer heißt Ada."), core));
    ASSERT_TRUE(addNote(*command, QStringLiteral("Der Nutzer wohnt in Kiel."), core));

    const QStringList all{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Der Nutzer wohnt in Kiel."),
                          QStringLiteral("Nutzer: a\nKI: 1"), QStringLiteral("Nutzer: b\nKI: 2")};
    EXPECT_EQ(texts(entriesOnDisk()), all);
    // command saved last, so its memory must hold app's entries too. app is not asked, since
    // command's note came after its last save.
    EXPECT_EQ(texts(command->entries()), all);
    EXPECT_EQ(texts(openStore()->entries()), all);
    EXPECT_EQ(openStore()->windows().size(), 1);
}

TEST_F(SharedFile, RemovalsAndChangesOfOneStoreSurviveTheOthersSave) {
    const auto app = openStore();
    const ContextWindow trip = addWindow(*app, QStringLiteral("Reise"), 500);
    ASSERT_TRUE(addNote(*app, QStringLiteral("Flug am Montag"), trip));
    ASSERT_TRUE(addNote(*app, QStringLiteral("Hotel am Hafen"), trip));
    app->archive(QStringLiteral("Nutzer: alt\nKI: alt"));
    // Opened after app's first saves, so command starts out with both notes, the old exchange and
    // the name Reise. Its own saves must not bring back what app removes or renames from here on.
    const auto command = openStore();

    app->remove(app->notes(trip).first());
    app->rename(trip, QStringLiteral("Urlaub"));
    command->clearChats();
    command->archive(QStringLiteral("Nutzer: neu\nKI: neu"));

    const auto reopened = openStore();
    EXPECT_EQ(texts(reopened->entries()), (QStringList{QStringLiteral("Hotel am Hafen"), QStringLiteral("Nutzer: neu\nKI: neu")}));
    EXPECT_EQ(strings(reopened->regularWindows(), &ContextWindow::name), QStringList{QStringLiteral("Urlaub")});
    // The new name has to reach command through the merge at its own save, without the folder
    // being opened again.
    EXPECT_EQ(command->regularWindows().first().name, QStringLiteral("Urlaub"));
}

TEST_F(SharedFile, StoresSavingAtTheSameTimeLoseNothing) {
    constexpr int perStore = 40;
    // Opened once up front so that neither thread's store is the first on the folder.
    openStore();
    // Each thread builds its own store, so no ContextStore object is shared between them. The
    // lambda uses the fixture through this, so both threads must be joined before the test ends.
    auto archiveMany = [this](const QString& who) {
        ContextStore store(folder.path(), clock());
        for (int i = 0; i < perStore; ++i)
            store.archive(who + QString::number(i));
    };
    std::thread first(archiveMany, QStringLiteral("erster "));
    std::thread second(archiveMany, QStringLiteral("zweiter "));
    first.join();
    second.join();

    const QStringList onDisk = texts(entriesOnDisk());
    EXPECT_EQ(onDisk.size(), 2 * perStore);
    EXPECT_TRUE(onDisk.contains(QStringLiteral("erster 39")));
    EXPECT_TRUE(onDisk.contains(QStringLiteral("zweiter 0")));
}

// A chat turn's file is written on a worker. What another process saved in the meantime is
// merged in, as at any save.
TEST_F(SharedFile, ATurnWrittenOnAWorkerKeepsWhatAnotherProcessSavedMeanwhile) {
    const auto app = openStore();
    app->archive(QStringLiteral("Nutzer: vorher\nKI: vorher"));
    const auto command = openStore();
    const ContextWindow core = *app->coreWindow();

    // From here app's changes wait until the batch is closed. command's exchange is therefore
    // saved first, and the worker finds a file that has changed since app last saved.
    ContextStore::SaveBatch batch(*app);
    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    ASSERT_TRUE(addNote(*app, QStringLiteral("Der Nutzer heißt Ada."), core));
    command->archive(QStringLiteral("Nutzer: b\nKI: 2"));
    EXPECT_TRUE(TestTasks::wait(batch.closeInBackground()));

    const QStringList all{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: a\nKI: 1"),
                          QStringLiteral("Nutzer: b\nKI: 2"), QStringLiteral("Nutzer: vorher\nKI: vorher")};
    EXPECT_EQ(texts(entriesOnDisk()), all);
    EXPECT_EQ(texts(app->entries()), all);
}

// What the worker wrote is what the next merge starts from: a delete after another
// process's save stays a delete.
TEST_F(SharedFile, AfterATurnWrittenOnAWorkerADeleteStaysADelete) {
    const auto app = openStore();
    app->archive(QStringLiteral("Nutzer: vorher\nKI: vorher"));
    const MemoryEntry earlier = app->entries().last();
    const auto command = openStore();

    ContextStore::SaveBatch batch(*app);
    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    ASSERT_TRUE(TestTasks::wait(batch.closeInBackground()));
    command->archive(QStringLiteral("Nutzer: b\nKI: 2"));
    // An entry that is in the file but not in app was either added by another store or deleted by
    // app. The state app last saved decides: "vorher" was part of it, so it is a delete, while "b"
    // was not, so it is kept.
    app->remove(earlier);

    EXPECT_EQ(texts(entriesOnDisk()), (QStringList{QStringLiteral("Nutzer: a\nKI: 1"), QStringLiteral("Nutzer: b\nKI: 2")}));
}

// The window goes on while the turn's file is written: a delete or another exchange waits
// for that write and is saved after it, the delete gone from the backup too.
TEST_F(SharedFile, ChangesMadeWhileATurnIsWrittenOnAWorkerAreSavedAfterIt) {
    const auto app = openStore();
    ASSERT_TRUE(addNote(*app, QStringLiteral("Flug am Montag"), *app->coreWindow()));
    const MemoryEntry flight = app->entries().last();
    openStore();

    ContextStore::SaveBatch batch(*app);
    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    // The task is not awaited yet, so the remove and the archive below are made before this thread
    // knows the write to be finished.
    auto writing = batch.closeInBackground();
    app->remove(flight);
    app->archive(QStringLiteral("Nutzer: b\nKI: 2"));

    EXPECT_TRUE(TestTasks::wait(std::move(writing)));
    const QStringList expected{QStringLiteral("Nutzer: a\nKI: 1"), QStringLiteral("Nutzer: b\nKI: 2")};
    EXPECT_EQ(texts(entriesOnDisk()), expected);
    EXPECT_EQ(texts(openStore()->entries()), expected);
    // The backup is read as raw bytes because the entries of a store would not show a deleted text
    // left behind there.
    EXPECT_FALSE(folder.read(QStringLiteral("context.backup.json")).contains("Flug am Montag"));
    EXPECT_EQ(app->lastError(), QString());
}

// The app ends only once the turn's file is written, however long the write waits.
TEST_F(SharedFile, TheQuitWaitsForATurnsFileStillBeingWritten) {
    const auto app = openStore();
    app->archive(QStringLiteral("Nutzer: vorher\nKI: vorher"));
    // Holds the lock that a save of context.json needs, so the worker's write cannot finish until
    // the release thread resets it about 300 ms later.
    auto otherProcess = std::make_unique<FileLock>(folder.path(QStringLiteral("context.json.lock")), std::chrono::milliseconds(0));
    ASSERT_TRUE(otherProcess->held());

    ContextStore::SaveBatch batch(*app);
    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    auto writing = batch.closeInBackground();
    std::thread release([&otherProcess] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        otherProcess.reset();
    });
    // aboutToQuit is a private signal that cannot be emitted from outside QCoreApplication, so it
    // is invoked through its meta method. The direct call returns after the directly connected
    // handlers have run, and the application itself does not quit.
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance(), Qt::DirectConnection);

    // Checked before the task is awaited, so that it is the quit handling, not the wait below,
    // that has to ensure the write.
    EXPECT_EQ(texts(entriesOnDisk()), (QStringList{QStringLiteral("Nutzer: a\nKI: 1"), QStringLiteral("Nutzer: vorher\nKI: vorher")}));
    release.join();
    EXPECT_TRUE(TestTasks::wait(std::move(writing)));
}

// A turn learns from its answer with the write held back; a quit meanwhile writes the
// exchange at once, and what the turn learns after it, if it still may, follows at its close.
TEST_F(SharedFile, TheQuitWritesAnExchangeHeldBackWhileItsTurnLearns) {
    const auto app = openStore();
    ContextStore::SaveBatch learning(*app);
    app->archive(QStringLiteral("Nutzer: a\nKI: 1"));
    // Makes sure the exchange is really held back; otherwise finding it on disk after the quit
    // would prove nothing.
    ASSERT_FALSE(folder.read(QStringLiteral("context.json")).contains("KI: 1"));

    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance(), Qt::DirectConnection);
    EXPECT_EQ(texts(entriesOnDisk()), QStringList{QStringLiteral("Nutzer: a\nKI: 1")});

    // The batch is still open after the quit, so this note goes out with closeInBackground. The
    // exchange already written must not appear a second time.
    ASSERT_TRUE(addNote(*app, QStringLiteral("Der Nutzer heißt Ada."), *app->coreWindow()));
    EXPECT_TRUE(TestTasks::wait(learning.closeInBackground()));
    EXPECT_EQ(texts(entriesOnDisk()), (QStringList{QStringLiteral("Der Nutzer heißt Ada."), QStringLiteral("Nutzer: a\nKI: 1")}));
}

// A command archives beside the open window: the window's next turn takes the command's
// journal lines in on its worker, appending or writing the file whole there, and never
// rewrites the file on the window's thread.
TEST_F(SharedFile, ATurnTakesInACommandsLinesOnItsWorker) {
    const struct {
        const char* what;
        bool windowChanged;  // the turn's change needs a whole write
    } turns[] = {{"a turn that appends", false}, {"a turn that writes the file whole", true}};
    int run = 0;
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.what);
        const QString sub = folder.path(QString::number(++run));
        ContextStore app(sub, clock());
        app.archive(QStringLiteral("Nutzer: vorher\nKI: vorher"));
        // A window change needs a whole write, so context.json holds known bytes before the
        // command's line is appended.
        app.rename(*app.coreWindow(), QStringLiteral("Kern"));
        const QByteArray before = folder.read(QString::number(run) + "/context.json");
        ASSERT_EQ(ContextStore::archiveUnread(sub, QStringLiteral("Nutzer: befehl\nKI: 1"), clock()),
                  ContextStore::UnreadArchive::appended);

        QThread* replacedOn = nullptr;
        // The hook notes the thread that replaces the file. If the pointer stays null, the file
        // was not replaced and the turn was appended.
        MemoryJournal::setKillPointForTesting([&](MemoryJournal::Moment moment) {
            if (moment == MemoryJournal::Moment::fileReplaced)
                replacedOn = QThread::currentThread();
        });
        ContextStore::SaveBatch batch(app);
        app.archive(QStringLiteral("Nutzer: fenster\nKI: 2"));
        if (turn.windowChanged)
            app.createWindow(QStringLiteral("Reise"), 500);
        EXPECT_TRUE(TestTasks::wait(batch.closeInBackground()));
        // The hook refers to the local replacedOn, so it must be removed before this iteration
        // ends.
        MemoryJournal::setKillPointForTesting({});

        const QStringList all{QStringLiteral("Nutzer: befehl\nKI: 1"), QStringLiteral("Nutzer: fenster\nKI: 2"),
                              QStringLiteral("Nutzer: vorher\nKI: vorher")};
        EXPECT_EQ(texts(app.entries()), all);
        EXPECT_EQ(texts(ContextStore(sub, clock()).entries()), all);
        if (turn.windowChanged) {
            // A null pointer would also differ from the current thread, so the thread check means
            // something only together with this one.
            EXPECT_NE(replacedOn, nullptr);
            EXPECT_NE(replacedOn, QThread::currentThread()) << "the whole write ran on the worker";
        } else {
            EXPECT_EQ(replacedOn, nullptr);
            EXPECT_EQ(folder.read(QString::number(run) + "/context.json"), before) << "the lines went into the journal";
        }
    }
}
