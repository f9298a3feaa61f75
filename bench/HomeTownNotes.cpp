// The home town read from a memory whose note runs words that may stand between a verb of
// living and its place ("wohnt mit mit mit …", "lives since since …"), beside an ordinary memory
// of the same length. Read one way after another, 40 such words took 0.2–0.9 s, and each more
// took about twice as long.
#include "engine/CurrentPlace.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int runLength = 40;

void homeTown(benchmark::State& state, const QString& lead, const QString& word) {
    const QString memory = QStringLiteral("Grundwissen über den Nutzer (gilt immer): ") + lead + word.repeated(runLength)
                           + QStringLiteral("x; Der Nutzer mag Tee. ");
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrentPlace::homePlace(memory));
}

}

BENCHMARK_CAPTURE(homeTown, runOfWith, QStringLiteral("Der Nutzer wohnt "), QStringLiteral("mit "))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(homeTown, runOfSince, QStringLiteral("The user lives "), QStringLiteral("since "))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(homeTown, ordinaryNote, QStringLiteral("Der Nutzer wohnt "), QStringLiteral("in Bern "))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
