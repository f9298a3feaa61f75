// Adding a note rewrites the whole memory file; this measures one add with a large store.
#include "memory/ContextStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {
void fillStore(ContextStore& store, const ContextWindow& window, int entries) {
    const QString exchange = QStringLiteral("Nutzer: Wie wird das Wetter morgen in Malmö?\nKI: Sonnig, bis 21 Grad, "
                                            "am Abend leichter Wind aus Südwest.");
    for (int i = 0; i < entries / 2; ++i)
        store.archive(exchange);
    QList<std::pair<QString, int>> notes;
    for (int i = 0; i < entries - entries / 2; ++i)
        notes.append({QStringLiteral("Der Nutzer mag Tee Nummer %1").arg(i), 9});
    store.replaceAllNotes(window, notes);
}

void addNoteAndSave(benchmark::State& state) {
    QTemporaryDir folder;
    ContextStore store(folder.path());
    const ContextWindow window = *store.createWindow(QStringLiteral("Viel"), 100'000'000);
    fillStore(store, window, int(state.range(0)));

    for (auto _ : state) {
        const bool added = QCoro::waitFor(store.addNote(QStringLiteral("Der Nutzer wohnt in Bern"), window, true));
        benchmark::DoNotOptimize(added);
    }
    state.counters["entries"] = double(store.entries().size());
}
}

BENCHMARK(addNoteAndSave)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
