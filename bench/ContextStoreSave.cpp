// Every change of the memory rewrites "context.json", and every finished turn rewrites
// "chats.json". This measures adding one note to a large store (in a running app and as
// the first change after a start, as a command-line question makes it) and saving a turn
// into a full chat history. Goal: under 50 ms at 10,000 entries. Reading the store at a
// start is timed beside them; it has no goal of its own.
#include "engine/ChatMessage.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "platform/store/AtomicFile.h"

#include "support/BenchMedians.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace {

// A benchmark's name with the store size it ran at.
std::string sized(const std::string& name, const benchmark::State& state) {
    return name + "/" + std::to_string(state.range(0));
}

constexpr double goalMs = 50.0;

const ContextWindow bigWindow{QUuid::createUuid(), QStringLiteral("Viel"), 1'000'000, std::nullopt};

// Half archived exchanges, half notes of one window, as a long-used memory holds them.
void writeStoreFile(const QString& folder, int entries) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    const QString exchange = QStringLiteral("Nutzer: Wie wird das Wetter morgen in Malmö?\nKI: Sonnig, bis 21 Grad, "
                                            "am Abend leichter Wind aus Südwest.");
    MemoryFile::Content content;
    content.windows = {ContextWindow{QUuid::createUuid(), QStringLiteral("Grundwissen"), ContextStore::coreCapacity, true},
                       bigWindow};
    for (int i = 0; i < entries; ++i) {
        const QDateTime date = start.addSecs(i * 60);
        if (i % 2 == 0)
            content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::chat, exchange, {}, {}, {}});
        else
            content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::note,
                                    QStringLiteral("Der Nutzer mag Tee Nummer %1").arg(i), bigWindow.id, true, 9});
    }
    AtomicFile::write(folder + QStringLiteral("/context.json"), MemoryFile::encode(content));
}

bool addNote(ContextStore& store) {
    return QCoro::waitFor(store.addNote(QStringLiteral("Der Nutzer wohnt in Bern"), bigWindow, true)) ==
           ContextStore::NoteOutcome::saved;
}

// What every start (and every command-line question) pays before the first change.
void loadStore(benchmark::State& state) {
    QTemporaryDir folder;
    writeStoreFile(folder.path(), int(state.range(0)));
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto store = std::make_unique<ContextStore>(folder.path());
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    BenchMedians::note(state, sized("loadStore", state), samples);
}

void addNoteAndSave(benchmark::State& state) {
    QTemporaryDir folder;
    writeStoreFile(folder.path(), int(state.range(0)));
    ContextStore store(folder.path());
    addNote(store);  // the first change after the start is measured below
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool added = addNote(store);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(added);
    }
    state.counters["entries"] = double(store.entries().size());
    BenchMedians::note(state, sized("addNoteAndSave", state), samples);
}

void firstNoteAfterStart(benchmark::State& state) {
    QTemporaryDir folder;
    writeStoreFile(folder.path(), int(state.range(0)));
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ContextStore>(folder.path());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const bool added = addNote(*store);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    BenchMedians::note(state, sized("firstNoteAfterStart", state), samples);
}

QList<ChatMessage> conversation(int turns, int chat) {
    QList<ChatMessage> messages;
    for (int i = 0; i < turns; ++i) {
        messages.append(ChatMessage(true, QStringLiteral("Was koche ich heute Abend, Frage %1 in Chat %2?").arg(i).arg(chat)));
        messages.append(ChatMessage(false, QStringLiteral("Wie wäre es mit Ofengemüse mit Feta und Kräutern, dazu "
                                                          "ein Joghurt-Dip mit Knoblauch und Zitrone?")));
    }
    return messages;
}

// A full history of chats with ten turns each.
void fillHistory(const QString& folder, int chats) {
    ContextStore store(folder);
    ChatHistory history(folder, store);
    for (int chat = 0; chat < chats; ++chat)
        history.save(QUuid::createUuid(), conversation(10, chat), {});
}

// One more turn of the current chat is saved into a full history, in a running app (the
// history wrote before) or as the first save after a start.
void saveChatTurn(benchmark::State& state, bool afterStart) {
    QTemporaryDir folder;
    fillHistory(folder.path(), int(state.range(0)));
    ContextStore store(folder.path());
    auto history = std::make_unique<ChatHistory>(folder.path(), store);
    const QUuid current = QUuid::createUuid();
    QList<ChatMessage> messages = conversation(10, -1);
    history->save(current, messages, {});
    std::vector<double> samples;
    for (auto _ : state) {
        messages.append(ChatMessage(true, QStringLiteral("Und als Nachtisch?")));
        messages.append(ChatMessage(false, QStringLiteral("Quarkcreme mit Beeren.")));
        if (afterStart) {
            state.PauseTiming();
            history = std::make_unique<ChatHistory>(folder.path(), store);
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        history->save(current, messages, {});
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    BenchMedians::note(state, sized(afterStart ? "firstChatTurnAfterStart" : "saveChatTurn", state), samples);
}
}

BENCHMARK(addNoteAndSave)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(firstNoteAfterStart)->Arg(10'000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(loadStore)->Arg(10'000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveChatTurn, running, false)->Arg(ChatHistory::maxChats)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveChatTurn, afterStart, true)->Arg(ChatHistory::maxChats)->Iterations(15)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // No model from the user's folders: the token count falls back to the estimate.
    return BenchMedians::runInPrivateHome(argc, argv, "median ms (goal < 50 ms at 10000 entries)", goalMs,
                                          [](const std::string& name) {
                                              return name.ends_with("/10000") && !name.starts_with("loadStore");
                                          });
}
