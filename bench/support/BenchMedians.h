#pragma once

#include <benchmark/benchmark.h>
#include <algorithm>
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

}
