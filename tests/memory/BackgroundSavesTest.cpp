#include "MemoryTesting.h"
#include "memory/ContextStore.h"
#include "platform/process/Workers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/syscall.h>
#include <unistd.h>

using namespace MemoryTesting;

namespace {
// Syncs made on the window's (the test's main) thread while a test watches: each one is a
// wait for the disk there.
std::atomic<bool> watchingSyncs = false;
std::atomic<int> syncsOnWindowThread = 0;

// A disk that never ends a sync of anything but the journal, for a window about to be killed:
// every such sync tells the test it waits.
std::atomic<bool> holdingSyncsBesideTheJournal = false;

void noteSync(int descriptor) {
    const QCoreApplication* app = QCoreApplication::instance();
    const bool onWindowThread = app && QThread::currentThread() == app->thread();
    if (watchingSyncs && onWindowThread)
        ++syncsOnWindowThread;
    if (holdingSyncsBesideTheJournal && !onWindowThread
        && !QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget().endsWith(u".journal")) {
        std::fputs("waiting for the disk\n", stdout);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
}
}

extern "C" int fdatasync(int descriptor) {
    noteSync(descriptor);
    return int(::syscall(SYS_fdatasync, descriptor));
}

extern "C" int fsync(int descriptor) {
    noteSync(descriptor);
    return int(::syscall(SYS_fsync, descriptor));
}

namespace {
const QString firstExchange = QStringLiteral("Nutzer: vorher\nKI: vorher");
const QString catNote = QStringLiteral("Die Katze des Nutzers heißt Wolkenpfote");
const QString tripNote = QStringLiteral("Flug nach Quitaluna am 3. Mai");

// The window's store writes on workers; a second store on the same folder, or a journal line
// appended without reading the memory, stands for a command-line question beside it.
class BackgroundSaves : public MemoryTest {
protected:
    ~BackgroundSaves() override { watchingSyncs = false; }

    // The window's store as after a start, the file and its automatic copy written: the core
    // holds the cat, "Reise" the trip, and one exchange is archived.
    std::unique_ptr<ContextStore> openWindowStore(const QString& sub) {
        {
            ContextStore setup(folder.path(sub), clock());
            const ContextWindow travel = *setup.createWindow(QStringLiteral("Reise"), 1000);
            EXPECT_TRUE(addNote(setup, catNote, *setup.coreWindow()));
            EXPECT_TRUE(addNote(setup, tripNote, travel));
            setup.archive(firstExchange);
            setup.rename(travel, QStringLiteral("Reise im Mai"));
        }
        auto store = std::make_unique<ContextStore>(folder.path(sub), clock());
        store->setSavesInBackground(true);
        return store;
    }

    void watchSyncs() {
        syncsOnWindowThread = 0;
        watchingSyncs = true;
    }
    int syncsSeen() {
        watchingSyncs = false;
        return syncsOnWindowThread;
    }

    // Runs the window's event loop until its workers are idle and what they handed back is taken in.
    static void letWritesEnd() {
        const QDeadlineTimer deadline(10000);
        for (int quiet = 0; quiet < 3 && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            quiet = Workers::pool()->activeThreadCount() == 0 ? quiet + 1 : 0;
        }
    }

    static QStringList texts(const QList<MemoryEntry>& entries) {
        QStringList list = strings(entries, &MemoryEntry::text);
        list.sort();
        return list;
    }
    static QStringList names(const QList<ContextWindow>& windows) {
        QStringList list = strings(windows, &ContextWindow::name);
        list.sort();
        return list;
    }

    QStringList filesHolding(const QString& sub, const QString& text) const {
        QStringList found;
        QDirIterator files(folder.path(sub), QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                found.append(file.fileName().section(u'/', -1));
        }
        found.sort();
        return found;
    }

    // What a start would read from the folder.
    QStringList textsOnDisk(const QString& sub) { return texts(ContextStore(folder.path(sub), clock()).entries()); }
};
}

// A command saved beside the open window in every way it can: the window's next turn takes
// that in and writes on its worker, keeping what the command wrote and what the window changed
// while the worker wrote, and what the command deleted stays deleted.
TEST_F(BackgroundSaves, ATurnTakesInWhatAnotherProcessSavedAndWritesOnItsWorker) {
    const QString commandExchange = QStringLiteral("Nutzer: befehl\nKI: 1");
    const QString commandNote = QStringLiteral("Der Nutzer trinkt Mate.");
    const struct {
        const char* what;
        std::function<void(const QString& folder)> command;
        QStringList added;
        QString deleted;
    } commands[] = {
        {"archived a line without reading the memory",
         [&](const QString& path) { ContextStore::archiveUnread(path, commandExchange, clock()); },
         {commandExchange}, {}},
        {"learned a note as lines of the journal",
         [&](const QString& path) {
             ContextStore command(path, clock());
             ContextStore::SaveBatch batch(command);
             command.archive(commandExchange);
             addNote(command, commandNote, *command.coreWindow());
         },
         {commandExchange, commandNote}, {}},
        {"opened a window, writing the file whole",
         [&](const QString& path) {
             ContextStore command(path, clock());
             command.archive(commandExchange);
             command.createWindow(QStringLiteral("Befehl"), 500);
         },
         {commandExchange}, {}},
        {"deleted a note, folding the journal",
         [&](const QString& path) {
             ContextStore command(path, clock());
             command.archive(commandExchange);
             command.remove(command.notes(*command.coreWindow()).first());
         },
         {commandExchange}, catNote},
    };
    int run = 0;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const QString sub = QString::number(++run);
        const auto window = openWindowStore(sub);
        c.command(folder.path(sub));

        watchSyncs();
        ContextStore::SaveBatch batch(*window);
        window->archive(QStringLiteral("Nutzer: fenster\nKI: 2"));
        auto turn = batch.closeInBackground();
        window->archive(QStringLiteral("Nutzer: währenddessen\nKI: 3"));
        EXPECT_TRUE(TestTasks::wait(std::move(turn)));
        letWritesEnd();
        EXPECT_EQ(syncsSeen(), 0) << "the window's thread waited for the disk";

        QStringList expected{firstExchange, tripNote, QStringLiteral("Nutzer: fenster\nKI: 2"),
                             QStringLiteral("Nutzer: währenddessen\nKI: 3")};
        if (c.deleted.isEmpty())
            expected.append(catNote);
        expected.append(c.added);
        expected.sort();
        EXPECT_EQ(texts(window->entries()), expected);
        EXPECT_EQ(textsOnDisk(sub), expected);
        if (!c.deleted.isEmpty()) {
            EXPECT_EQ(filesHolding(sub, c.deleted), QStringList());
        }
        EXPECT_EQ(window->lastError(), QString());
    }
}

// The memory screens' writes: the change shows at once, the disk is waited for on a worker,
// and a delete then reaches every file of the folder, the automatic copy too.
TEST_F(BackgroundSaves, TheScreensWritesWaitForTheDiskOnAWorker) {
    using Outcome = ContextStore::NoteOutcome;
    const struct {
        const char* what;
        std::function<void(ContextStore&)> act;
        QString gone;
    } actions[] = {
        {"Hinzufügen",
         [](ContextStore& s) {
             EXPECT_EQ(TestTasks::wait(s.addNote(QStringLiteral("Zug um 9"), s.regularWindows().first(), false)),
                       Outcome::saved);
         }},
        {"Ins Grundwissen verschieben",
         [](ContextStore& s) {
             EXPECT_EQ(TestTasks::wait(s.move(s.notes(s.regularWindows().first()).first(), *s.coreWindow())),
                       Outcome::saved);
         }},
        {"a rename", [](ContextStore& s) { s.rename(s.regularWindows().first(), QStringLiteral("Sommer")); }},
        {"a window opened", [](ContextStore& s) { s.createWindow(QStringLiteral("Arbeit"), 500); }},
        {"a note deleted", [](ContextStore& s) { s.remove(s.notes(*s.coreWindow()).first()); }, catNote},
        {"a window deleted", [](ContextStore& s) { s.deleteWindow(s.regularWindows().first()); }, tripNote},
        {"a window emptied", [](ContextStore& s) { s.clearNotes(s.regularWindows().first()); }, tripNote},
        {"the archive emptied", [](ContextStore& s) { s.clearChats(); }, QStringLiteral("vorher")},
        {"an exchange deleted with its chat", [](ContextStore& s) { s.removeExchanges({firstExchange}); },
         QStringLiteral("vorher")},
    };
    int run = 0;
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        const QString sub = QString::number(++run);
        const auto window = openWindowStore(sub);
        ASSERT_EQ(filesHolding(sub, catNote), QStringList({"context.backup.json", "context.json"}));

        watchSyncs();
        a.act(*window);
        letWritesEnd();
        EXPECT_EQ(syncsSeen(), 0) << "the window's thread waited for the disk";

        const ContextStore reopened(folder.path(sub), clock());
        EXPECT_EQ(texts(reopened.entries()), texts(window->entries()));
        EXPECT_EQ(names(reopened.windows()), names(window->windows()));
        if (!a.gone.isEmpty()) {
            EXPECT_FALSE(texts(window->entries()).join(u'\n').contains(a.gone));
            EXPECT_EQ(filesHolding(sub, a.gone), QStringList());
        }
        EXPECT_EQ(window->lastError(), QString());
    }
}

// Deletes made one after another while the first is still being written all reach the disk,
// and a quit right after a delete writes it before the process may end.
TEST_F(BackgroundSaves, DeletesInQuickSuccessionAndAQuitLoseNothing) {
    const auto window = openWindowStore(QStringLiteral("a"));
    window->remove(window->notes(*window->coreWindow()).first());
    window->archive(QStringLiteral("Nutzer: danach\nKI: 4"));
    window->deleteWindow(window->regularWindows().first());
    letWritesEnd();
    EXPECT_EQ(textsOnDisk(QStringLiteral("a")), (QStringList{QStringLiteral("Nutzer: danach\nKI: 4"), firstExchange}));
    EXPECT_EQ(filesHolding(QStringLiteral("a"), catNote), QStringList());
    EXPECT_EQ(filesHolding(QStringLiteral("a"), tripNote), QStringList());

    const auto quitting = openWindowStore(QStringLiteral("b"));
    quitting->remove(quitting->notes(*quitting->coreWindow()).first());
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance(), Qt::DirectConnection);
    EXPECT_EQ(filesHolding(QStringLiteral("b"), catNote), QStringList());
    EXPECT_EQ(textsOnDisk(QStringLiteral("b")), (QStringList{tripNote, firstExchange}));
}

namespace {
const char* const killedWindowFolder = "VELMORA_TEST_KILLED_WINDOW_FOLDER";
}

// The window that a kill ends in the next test: it deletes a note, and the disk holds every
// write of the file.
TEST_F(BackgroundSaves, AWindowThatDeletesANote) {
    if (!qEnvironmentVariableIsSet(killedWindowFolder))
        GTEST_SKIP() << "the window the next test kills";
    ContextStore window(qEnvironmentVariable(killedWindowFolder), clock());
    window.setSavesInBackground(true);
    letWritesEnd();
    holdingSyncsBesideTheJournal = true;
    window.remove(window.notes(*window.coreWindow()).first());
    const QDeadlineTimer killed(30000);
    while (!killed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    FAIL() << "was not killed";
}

// A kill -9 while the window's delete waits for the disk, the note already gone from the
// screen, does not bring the note back; the next start writes it out of every file.
TEST_F(BackgroundSaves, AKillWhileADeleteIsWrittenDoesNotBringTheNoteBack) {
    const QString sub = QStringLiteral("killed");
    openWindowStore(sub).reset();
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(killedWindowFolder), folder.path(sub));
    window.setProcessEnvironment(environment);
    window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BackgroundSaves.AWindowThatDeletesANote")});
    QByteArray said;
    const QDeadlineTimer deadline(20000);
    while (!said.contains("waiting for the disk") && !deadline.hasExpired() && window.state() != QProcess::NotRunning) {
        window.waitForReadyRead(100);
        said += window.readAllStandardOutput();
    }
    window.kill();
    window.waitForFinished(5000);
    ASSERT_TRUE(said.contains("waiting for the disk")) << said.toStdString();

    EXPECT_FALSE(texts(ContextStore(folder.path(sub), clock()).entries()).contains(catNote));
    const auto restarted = std::make_unique<ContextStore>(folder.path(sub), clock());
    restarted->setSavesInBackground(true);
    letWritesEnd();
    EXPECT_EQ(filesHolding(sub, catNote), QStringList());
    EXPECT_EQ(textsOnDisk(sub), (QStringList{tripNote, firstExchange}));
}

// "Alle löschen" while a command's turn is still to be written: the exchange it archived
// before the click goes too, though its write reaches the disk after the window's; what is
// archived after the click stays.
TEST_F(BackgroundSaves, EmptyingTheArchiveTakesWhatACommandWritesAfterIt) {
    const QString sub = QStringLiteral("a");
    const QString meanwhile = QStringLiteral("Nutzer: nebenher\nKI: 2");
    const QString after = QStringLiteral("Nutzer: danach\nKI: 3");
    const auto window = openWindowStore(sub);
    {
        ContextStore command(folder.path(sub), clock());
        ContextStore::SaveBatch turn(command);
        command.archive(meanwhile);
        now = now.addSecs(60);
        window->clearChats();
        letWritesEnd();
        EXPECT_EQ(filesHolding(sub, QStringLiteral("vorher")), QStringList());
    }
    ASSERT_TRUE(filesHolding(sub, QStringLiteral("nebenher")).contains(QStringLiteral("context.json")))
        << "the command wrote after the window";
    ContextStore::archiveUnread(folder.path(sub), after, clock());
    window->archive(QStringLiteral("Nutzer: zuletzt\nKI: 4"));
    letWritesEnd();
    EXPECT_EQ(filesHolding(sub, QStringLiteral("nebenher")), QStringList());
    EXPECT_EQ(textsOnDisk(sub), (QStringList{catNote, tripNote, after, QStringLiteral("Nutzer: zuletzt\nKI: 4")}));
    EXPECT_EQ(texts(window->entries()), textsOnDisk(sub));
}
