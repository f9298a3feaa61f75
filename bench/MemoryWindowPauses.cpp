// The window's thread must answer within 100 ms whatever the memory does, with 100,000 notes and
// 100,000 archived exchanges and a disk whose every sync takes 300 ms: a chat turn right after
// another process (a command-line question) archived, learned, opened a window or deleted a
// note beside the window, and the memory screens' own writes ("Hinzufügen", "Ins Grundwissen
// verschieben", a rename, a note delete). Each is watched from its start until every write it
// began has ended; the worst pause of its runs is judged, beside the CPU the window's thread
// spent in it and how often the thread gave up the processor: waiting (a lock, a future, the
// disk) or taken off it. The screens' writes are also run as a command's store makes them,
// waiting for the disk, for comparison.
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "platform/lm/LanguageModelBackend.h"

#include "support/BenchMedians.h"
#include "support/ChildProcess.h"
#include "support/InstantModel.h"
#include "support/WindowPauses.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr double pauseGoalMs = 100.0;
constexpr int slowSyncMs = 300;
constexpr int notesHeld = 100'000;
const QString otherProcessFlag = QStringLiteral("--as-another-process");

// Syncs of this process wait as on a slow disk while set.
std::atomic<int> syncDelayMs = 0;

void slowSync() {
    if (const int delay = syncDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}
}

extern "C" int fdatasync(int descriptor) {
    slowSync();
    return int(::syscall(SYS_fdatasync, descriptor));
}

extern "C" int fsync(int descriptor) {
    slowSync();
    return int(::syscall(SYS_fsync, descriptor));
}

namespace {

// `notes` notes, in the core window and another, and as many archived exchanges.
QByteArray memoryOf(int notes) {
    const ContextWindow core{QUuid::createUuid(), QStringLiteral("Grundwissen"), 1'000'000, true};
    const ContextWindow travel{QUuid::createUuid(), QStringLiteral("Reise"), 1'000'000, std::nullopt};
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    MemoryFile::Content content{{core, travel}, {}};
    for (int i = 0; i < notes; ++i) {
        const QDateTime date = start.addSecs(i * 60);
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::note,
                                QStringLiteral("Der Nutzer mag Tee Nummer %1").arg(i), i % 2 ? travel.id : core.id,
                                true, 9});
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::chat,
                                QStringLiteral("Nutzer: Wie wird das Wetter morgen, Frage %1?\nKI: Sonnig.").arg(i),
                                {}, {}, {}});
    }
    return MemoryFile::encode(content);
}

QString& memoryFolder() {
    static QString folder;
    return folder;
}

// The window's store: its saves go to workers.
ContextStore& window() {
    static ContextStore* store = [] {
        LanguageModelBackend::install(std::make_shared<InstantModel>(QString()));
        auto* made = new ContextStore(memoryFolder());
        made->setSavesInBackground(true);
        // What the window's header shows at its start: the windows' use, made once.
        for (const ContextWindow& shown : made->windows())
            made->used(shown);
        return made;
    }();
    return *store;
}

ContextWindow travelWindow() {
    return window().regularWindows().first();
}

MemoryEntry noteOf(const ContextWindow& target) {
    const QList<MemoryEntry> entries = window().entries();
    for (const MemoryEntry& entry : entries) {
        if (entry.isNote() && entry.windowID == target.id)
            return entry;
    }
    return {};
}

// What a command-line question does beside the window, in a process of its own.
int actAsAnotherProcess(const QString& folder, const QString& action) {
    if (action == QStringLiteral("archive"))
        return ContextStore::archiveUnread(folder, QStringLiteral("Nutzer: Befehl\nKI: Erledigt.")) ==
                       ContextStore::UnreadArchive::appended
                   ? 0
                   : 1;
    LanguageModelBackend::install(std::make_shared<InstantModel>(QString()));
    ContextStore store(folder);
    const ContextWindow core = *store.coreWindow();
    if (action == QStringLiteral("learn")) {
        ContextStore::SaveBatch batch(store);
        store.archive(QStringLiteral("Nutzer: Ich trinke Mate.\nKI: Notiert."));
        QCoro::waitFor(store.addNote(QStringLiteral("Der Nutzer trinkt Mate."), core, true));
        return batch.close() ? 0 : 1;
    }
    if (action == QStringLiteral("openWindow"))
        return store.createWindow(QStringLiteral("Befehl"), 500) ? 0 : 1;
    for (const MemoryEntry& entry : store.entries()) {
        if (entry.isNote() && entry.windowID == core.id) {
            store.remove(entry);
            return store.lastError().isEmpty() ? 0 : 1;
        }
    }
    return 1;
}

bool anotherProcess(const std::string& action) {
    const ChildProcess::Cost run = ChildProcess::run(
        QCoreApplication::applicationFilePath(),
        {otherProcessFlag, memoryFolder(), QString::fromStdString(action)});
    return run.ok();
}

struct Pauses {
    double longest = 0;
    double cpuInLongest = 0;
    double processCpuInLongest = 0;
    WindowPauses::Switches switches;
    int runs = 0;
};

std::map<std::string, Pauses>& results() {
    static std::map<std::string, Pauses> byCase;
    return byCase;
}

// Watches the window's thread from the start of `work` until every write it began has ended;
// `before` runs first, unwatched.
void watch(benchmark::State& state, const std::string& name, const std::function<QCoro::Task<>()>& work,
           const std::function<bool()>& before = [] { return true; },
           std::chrono::milliseconds tick = std::chrono::milliseconds(0)) {
    Pauses pauses;
    for (auto _ : state) {
        state.PauseTiming();
        if (!before()) {
            state.SkipWithError("the other process failed");
            return;
        }
        state.ResumeTiming();
        syncDelayMs = slowSyncMs;
        WindowPauses::PauseWatch watch(tick);
        QCoro::waitFor(work());
        WindowPauses::settleWhileAnswering();
        const double longest = watch.longestMs();
        syncDelayMs = 0;
        if (!window().lastError().isEmpty()) {
            state.SkipWithError(window().lastError().toStdString().c_str());
            return;
        }
        ++pauses.runs;
        if (longest > pauses.longest)
            pauses = {longest, watch.cpuInLongestMs(), watch.processCpuInLongestMs(), watch.switchesInLongest(),
                      pauses.runs};
    }
    state.counters["longest_pause_ms"] = pauses.longest;
    results()[name] = pauses;
}

int turnNumber = 0;

// A chat turn that archives its exchange and learns a note, written once on a worker.
QCoro::Task<> chatTurn() {
    ContextStore& store = window();
    const int turn = ++turnNumber;
    ContextStore::SaveBatch batch(store);
    store.archive(QStringLiteral("Nutzer: Ich habe Termin %1.\nKI: Notiert.").arg(turn));
    auto adding = store.addNote(QStringLiteral("Der Nutzer hat Termin Nummer %1.").arg(turn), travelWindow(), true);
    co_await adding;
    auto saving = batch.closeInBackground();
    co_await saving;
}

// A window's thread sleeps until the user does something; woken, how late does it answer?
constexpr std::chrono::milliseconds inputEvery(4);

void turnAfterAnotherProcess(benchmark::State& state, const std::string& action, bool windowIdle) {
    window();
    watch(state,
          "a turn after another process did: " + action +
              (windowIdle ? ", input every 4 ms" : ", the window's thread never idle"),
          chatTurn, [action] { return anotherProcess(action); }, windowIdle ? inputEvery : std::chrono::milliseconds(0));
}

QCoro::Task<> screenAction(const std::string& action) {
    ContextStore& store = window();
    const int turn = ++turnNumber;
    if (action == "Hinzufügen") {
        auto adding = store.addNote(QStringLiteral("Notiz von Hand %1").arg(turn), travelWindow(), false);
        co_await adding;
    } else if (action == "Ins Grundwissen verschieben") {
        auto moving = store.move(noteOf(travelWindow()), *store.coreWindow());
        co_await moving;
    } else if (action == "Umbenennen") {
        store.rename(travelWindow(), QStringLiteral("Reise %1").arg(turn));
    } else {
        store.remove(noteOf(travelWindow()));
    }
}

void screenWrite(benchmark::State& state, const std::string& action, bool inBackground) {
    window().setSavesInBackground(inBackground);
    watch(state, action + (inBackground ? " (the window's store)" : " (waiting for the disk, as a command)"),
          [action] { return screenAction(action); });
    window().setSavesInBackground(true);
}

// The same watch with no work at all: the pauses the machine itself makes (other processes,
// a processor the host shares), beside which the memory's are judged.
QCoro::Task<> idle() {
    co_await QCoro::sleepFor(std::chrono::seconds(3));
}

// Three runs of each case: the longest pause of the three counts.
void registerCase(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Iterations(3)->Unit(benchmark::kMillisecond);
}

void registerAll() {
    registerCase("machineAlone",
                 [](benchmark::State& state) { watch(state, "nothing to do, 3 s (the machine's own pauses)", idle); });
    for (const bool windowIdle : {true, false})
        for (const std::string action : {"archive", "learn", "openWindow", "deleteNote"})
            registerCase("turnAfter/" + action + (windowIdle ? "" : "/busy"), [action, windowIdle](benchmark::State& state) {
                turnAfterAnotherProcess(state, action, windowIdle);
            });
    for (const bool inBackground : {true, false})
        for (const std::string action : {"Hinzufügen", "Ins Grundwissen verschieben", "Umbenennen", "Notiz löschen"})
            registerCase("screen/" + action + (inBackground ? "" : "/waiting"),
                         [action, inBackground](benchmark::State& state) { screenWrite(state, action, inBackground); });
}

void printResults() {
    std::printf("\nLongest pause of the window's thread, %d notes + %d exchanges, every sync %d ms\n", notesHeld,
                notesHeld, slowSyncMs);
    std::printf("  %-70s %10s %14s %15s %7s %10s %8s %6s\n", "", "longest", "window's CPU", "process's CPU",
                "waited", "preempted", "goal", "ratio");
    for (const auto& [name, pause] : results())
        std::printf("  %-70s %7.1f ms %11.1f ms %12.1f ms %7ld %10ld %5.0f ms %6.2f %s\n", name.c_str(), pause.longest,
                    pause.cpuInLongest, pause.processCpuInLongest, pause.switches.waited, pause.switches.preempted,
                    pauseGoalMs, pause.longest / pauseGoalMs,
                    name.find("waiting") != std::string::npos ? ""
                    : pause.longest <= pauseGoalMs            ? "meets the goal"
                                                              : "MISSES the goal");
}

}

int main(int argc, char** argv) {
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == otherProcessFlag) {
        QCoreApplication app(argc, argv);
        return actAsAnotherProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QTemporaryDir folder;
    memoryFolder() = folder.path();
    QFile file(QDir(folder.path()).filePath(QStringLiteral("context.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(memoryOf(notesHeld)) <= 0)
        return 1;
    file.close();
    registerAll();
    BenchMedians::runBenchmarksInPrivateHome(argc, argv);
    printResults();
    return 0;
}
