// A chat turn with learning on costs the memory's own work: archiving the exchange, learning a
// fact into the chat's window and saving. This measures the CPU time of such a turn with a
// memory of N notes and N archived exchanges, at N = 10,000 and 100,000, from the send until
// the turn's work on the workers has ended and what it handed back to the window is done. Goal: linear growth,
// the turn at 100,000 costs at most 11 times the turn at 10,000 (ten times, and noise). Beside
// it: the part of the window's thread, the longest the window's event loop could not answer
// during a turn and, at 100,000, during a remember command ("Merk dir: …") and during turns
// that edit notes and fold the journal, and the time a start takes to load such a memory file.
#include "engine/ChatModel.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "platform/process/Workers.h"

#include "support/BenchMedians.h"
#include "support/InstantModel.h"
#include "support/WindowPauses.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

namespace {

constexpr double goalRatio = 11.0;
const ContextWindow bigWindow{QUuid::createUuid(), QStringLiteral("Viel"), 1'000'000, std::nullopt};

// Half notes of the chat's window, half archived exchanges, added to what the store holds.
QByteArray entries(int count, int from) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    MemoryFile::Content content;
    content.windows = {bigWindow};
    for (int i = from; i < from + count; ++i) {
        const QDateTime date = start.addSecs(i * 60);
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::note,
                                QStringLiteral("Der Nutzer mag Tee Nummer %1").arg(i), bigWindow.id, true, 9});
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::chat,
                                QStringLiteral("Nutzer: Wie wird das Wetter morgen in Malmö, Frage %1?\nKI: Sonnig, bis "
                                               "21 Grad, am Abend leichter Wind aus Südwest.").arg(i),
                                {}, {}, {}});
    }
    return MemoryFile::encode(content);
}

// Median CPU ms of a turn by memory size: of the whole process, and of the window's thread
// alone; and the longest the window's event loop could not answer during a turn.
struct TurnCost {
    double process = 0;
    double window = 0;
    double longestPause = 0;
};

std::map<int, TurnCost>& medians() {
    static std::map<int, TurnCost> bySize;
    return bySize;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Brings the shared memory up to `size` notes; it never shrinks back.
void holdNotes(int size) {
    ContextStore& store = ContextStore::shared();
    int held = 0;
    for (const MemoryEntry& entry : store.entries())
        held += entry.isNote() ? 1 : 0;
    if (held < size)
        store.importData(entries(size - held, held));
}

void learningTurn(benchmark::State& state) {
    const int size = int(state.range(0));
    holdNotes(size);

    auto model = std::make_shared<InstantModel>(QString());
    LanguageModelBackend::install(model);
    ChatModel chat;
    chat.setContextIDs({bigWindow.id});
    chat.setWriteTargetID(bigWindow.id);
    std::vector<double> samples;
    std::vector<double> windowSamples;
    std::vector<double> pauses;
    int turn = 0;
    // Each turn states a new fact, which is learned.
    const auto nextTurn = [&] {
        ++turn;
        model->setAnswer(QStringLiteral("Der Nutzer trinkt Kaffee Sorte %1.").arg(turn));
        chat.setInput(QStringLiteral("Ich trinke Kaffee Sorte %1 am liebsten.").arg(turn));
    };
    for (auto _ : state) {
        nextTurn();
        const double start = WindowPauses::cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double windowStart = WindowPauses::cpuMs(CLOCK_THREAD_CPUTIME_ID);
        QCoro::waitFor(chat.send());
        WindowPauses::finishBackgroundWork();
        samples.push_back(WindowPauses::cpuMs(CLOCK_PROCESS_CPUTIME_ID) - start);
        windowSamples.push_back(WindowPauses::cpuMs(CLOCK_THREAD_CPUTIME_ID) - windowStart);
    }
    // Apart from the timed turns: watching the event loop keeps the window's thread busy.
    for (int watched = 0; watched < 5; ++watched) {
        nextTurn();
        WindowPauses::PauseWatch watch;
        QCoro::waitFor(chat.send());
        pauses.push_back(watch.longestMs());
    }
    state.counters["entries"] = double(ContextStore::shared().entries().size());
    state.counters["messages"] = double(chat.messages().size());
    const TurnCost cost{median(samples), median(windowSamples), median(pauses)};
    state.counters["cpu_ms"] = cost.process;
    state.counters["window_cpu_ms"] = cost.window;
    state.counters["longest_pause_ms"] = cost.longestPause;
    medians()[size] = cost;
}


std::map<int, double>& rememberPauses() {
    static std::map<int, double> bySize;
    return bySize;
}

void rememberCommand(benchmark::State& state) {
    const int size = int(state.range(0));
    holdNotes(size);

    auto model = std::make_shared<InstantModel>(QString());
    LanguageModelBackend::install(model);
    ChatModel chat;
    chat.setContextIDs({bigWindow.id});
    chat.setWriteTargetID(bigWindow.id);
    std::vector<double> pauses;
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        model->setAnswer(QStringLiteral("Der Nutzer hat Termin Nummer %1.").arg(turn));
        chat.setInput(QStringLiteral("Merk dir: Ich habe Termin Nummer %1.").arg(turn));
        WindowPauses::PauseWatch watch;
        QCoro::waitFor(chat.send());
        pauses.push_back(watch.longestMs());
    }
    state.counters["longest_pause_ms"] = median(pauses);
    rememberPauses()[size] = median(pauses);
}

// A turn that edits the memory as the updater and the memory screen do: the exchange and a
// learned note are added, a note moves to another window, a full window's automatic notes are
// swapped for fewer (removals), and every fourth turn opens a new window, which writes the
// whole file (the fold of the journal). The window's event loop must answer within 100 ms at
// 100,000 notes; the worst pause of all turns is judged, beside the CPU the window's thread
// spent in it.
constexpr double pauseGoalMs = 100.0;
constexpr int turnsPerFold = 4;
const ContextWindow fullWindow{QUuid::createUuid(), QStringLiteral("Voll"), 60, std::nullopt};
const ContextWindow movedToWindow{QUuid::createUuid(), QStringLiteral("Umzug"), 1'000'000, std::nullopt};

struct EditingPauses {
    double median = 0;
    double longest = 0;
    double cpuInLongest = 0;
    int turns = 0;
};

std::map<int, EditingPauses>& editingPauses() {
    static std::map<int, EditingPauses> bySize;
    return bySize;
}

QCoro::Task<> editingTurn(int turn, MemoryEntry moved) {
    ContextStore& store = ContextStore::shared();
    ContextStore::SaveBatch batch(store);
    store.archive(QStringLiteral("Nutzer: Ich trinke Tee Sorte %1.\nKI: Notiert.").arg(turn));
    auto adding = store.addNote(QStringLiteral("Der Nutzer hat Termin Nummer %1.").arg(turn), bigWindow, true);
    co_await adding;
    auto moving = store.move(moved, movedToWindow);
    co_await moving;
    auto replacing = store.replaceAutoNotes(fullWindow, {QStringLiteral("Der Nutzer mag Tee Sorte %1.").arg(turn),
                                                          QStringLiteral("Der Nutzer trinkt Kaffee.")});
    co_await replacing;
    if (turn % turnsPerFold == 0) {
        if (const std::optional<ContextWindow> opened = store.createWindow(QStringLiteral("Neu"), 1000))
            store.rename(*opened, QStringLiteral("Kontext %1").arg(turn));
    }
    auto saving = batch.closeInBackground();
    co_await saving;
}

// Notes of the big window that the turns move, one each: taken before, so that no copy of the
// store's list is held while it changes.
QList<MemoryEntry> notesToMove(int count) {
    QList<MemoryEntry> found;
    const QList<MemoryEntry> entries = ContextStore::shared().entries();
    for (const MemoryEntry& entry : entries) {
        if (entry.isNote() && entry.windowID == bigWindow.id && found.size() < count)
            found.append(entry);
    }
    return found;
}

void editingTurn(benchmark::State& state) {
    const int size = int(state.range(0));
    holdNotes(size);
    ContextStore& store = ContextStore::shared();
    if (!store.windows().contains(fullWindow))
        store.importData(MemoryFile::encode({{fullWindow, movedToWindow}, {}}));
    const QList<MemoryEntry> moving = notesToMove(int(state.max_iterations));
    std::vector<double> pauses;
    double longest = 0;
    double cpuInLongest = 0;
    int turn = 0;
    for (auto _ : state) {
        WindowPauses::PauseWatch watch;
        QCoro::waitFor(editingTurn(turn + 1, moving.value(turn)));
        ++turn;
        pauses.push_back(watch.longestMs());
        if (pauses.back() > longest) {
            longest = pauses.back();
            cpuInLongest = watch.cpuInLongestMs();
        }
    }
    state.counters["longest_pause_ms"] = longest;
    editingPauses()[size] = {median(pauses), longest, cpuInLongest, turn};
}

std::map<int, EditingPauses>& besideCommandPauses() {
    static std::map<int, EditingPauses> bySize;
    return bySize;
}

// The same turns with a command-line question archived beside the window before each: the
// journal grew past what the window knew, and the window's worker takes the command's line in.
void turnBesideACommand(benchmark::State& state) {
    const int size = int(state.range(0));
    holdNotes(size);
    ContextStore& store = ContextStore::shared();
    if (!store.windows().contains(fullWindow))
        store.importData(MemoryFile::encode({{fullWindow, movedToWindow}, {}}));
    const QList<MemoryEntry> moving = notesToMove(int(state.max_iterations));
    std::vector<double> pauses;
    double longest = 0;
    double cpuInLongest = 0;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ContextStore::archiveUnread(store.folder(), QStringLiteral("Nutzer: Befehl %1\nKI: Erledigt.").arg(turn));
        state.ResumeTiming();
        WindowPauses::PauseWatch watch;
        QCoro::waitFor(editingTurn(turn + 1, moving.value(turn)));
        ++turn;
        pauses.push_back(watch.longestMs());
        if (pauses.back() > longest) {
            longest = pauses.back();
            cpuInLongest = watch.cpuInLongestMs();
        }
    }
    state.counters["longest_pause_ms"] = longest;
    besideCommandPauses()[size] = {median(pauses), longest, cpuInLongest, turn};
}

std::map<int, double>& loadMedians() {
    static std::map<int, double> bySize;
    return bySize;
}

// A start reads the memory file: wall time of the store taking a file of N notes and N exchanges.
void loadingMemory(benchmark::State& state) {
    const int size = int(state.range(0));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("context.json")));
    const QByteArray bytes = entries(size, 0);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("cannot write the memory file");
    file.close();
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ContextStore store(folder.path());
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(store.entries().size());
    }
    state.counters["bytes"] = double(bytes.size());
    loadMedians()[size] = median(samples);
}

}

BENCHMARK(loadingMemory)->Arg(10'000)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(learningTurn)->Arg(10'000)->Arg(100'000)->Iterations(25)->Unit(benchmark::kMillisecond);
// After the learning turns: the store cannot shrink back to a smaller memory.
BENCHMARK(rememberCommand)->Arg(100'000)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(editingTurn)->Arg(100'000)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK(turnBesideACommand)->Arg(100'000)->Iterations(16)->Unit(benchmark::kMillisecond);

namespace {
void printPauses(const std::map<int, EditingPauses>& bySize) {
    std::printf("                                      turns  median     longest    window's CPU in it  goal     "
                "longest/goal\n");
    for (const auto& [size, pause] : bySize)
        std::printf("  %7d notes + %7d exchanges  %5d  %7.2f ms  %7.2f ms  %7.2f ms          %5.0f ms  %5.2f %s\n", size,
                    size, pause.turns, pause.median, pause.longest, pause.cpuInLongest, pauseGoalMs,
                    pause.longest / pauseGoalMs, pause.longest <= pauseGoalMs ? "meets the goal" : "MISSES the goal");
}
}

int main(int argc, char** argv) {
    BenchMedians::runBenchmarksInPrivateHome(argc, argv);
    std::printf("\nCPU ms of a learning turn (goal: growth at most %.0f times for 10 times the memory)\n", goalRatio);
    std::printf("                                      process  window's thread  longest pause of the window\n");
    for (const auto& [size, cost] : medians())
        std::printf("  %7d notes + %7d exchanges  %9.2f ms  %9.2f ms  %9.2f ms\n", size, size, cost.process, cost.window,
                    cost.longestPause);
    for (const auto& [size, ms] : loadMedians())
        std::printf("  loading a memory file of %7d notes + %7d exchanges: %9.2f ms (median)\n", size, size, ms);
    if (medians().count(10'000) && medians().count(100'000)) {
        const double ratio = medians()[100'000].process / medians()[10'000].process;
        std::printf("  growth %.1f times: %s\n", ratio, ratio <= goalRatio ? "meets the goal" : "MISSES the goal");
    }
    std::printf("\nLongest pause of the window during a remember command\n");
    for (const auto& [size, pause] : rememberPauses())
        std::printf("  %7d notes + %7d exchanges  %9.2f ms\n", size, size, pause);
    std::printf("\nLongest pause of the window during turns that add, move and remove notes, every %dth opening a "
                "window (a whole write)\n", turnsPerFold);
    printPauses(editingPauses());
    std::printf("\nThe same turns, each after a command archived its exchange beside the window\n");
    printPauses(besideCommandPauses());
    return 0;
}
