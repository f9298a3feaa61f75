#pragma once

#include "platform/process/HeapSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Medians in ms by benchmark name, printed against the goal once every benchmark ran.
namespace BenchMedians {

inline std::map<std::string, double>& all() {
    static std::map<std::string, double> byName;
    return byName;
}

inline void note(benchmark::State& state, const std::string& name, std::vector<double> samples) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    state.counters["median_ms"] = median;
    all()[name] = median;
}

// Prints every median under `heading`, marking those `judged` against the goal.
inline void print(const char* heading, double goalMs, const std::function<bool(const std::string&)>& judged) {
    std::printf("\n%s\n", heading);
    for (const auto& [name, median] : all()) {
        std::printf("  %-28s %8.2f%s\n", name.c_str(), median,
                    judged(name) ? (median < goalMs ? "  meets the goal" : "  MISSES the goal") : "");
    }
}

// Runs the registered benchmarks with the app's heap settings in a home folder of their own
// (no user's data or model).
inline void runBenchmarksInPrivateHome(int argc, char** argv) {
    HeapSettings::reuseMidsizeBlocks();
    QTemporaryDir home;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The same, then prints the medians as `print` does.
inline int runInPrivateHome(int argc, char** argv, const char* heading, double goalMs,
                            const std::function<bool(const std::string&)>& judged) {
    runBenchmarksInPrivateHome(argc, argv);
    print(heading, goalMs, judged);
    return 0;
}

}
