#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Figures of benches that run ours and a peer in turns: each round gives a pair, and the
// figure is the median of the pairs' ratios, so a round slowed by load elsewhere slows both
// sides of its own ratio and moves no other.
namespace PairedRuns {

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// ours[i] / peer[i] for each round where both were measured (a peer time of 0 or less
// says the round has no usable peer figure).
inline std::vector<double> ratios(const std::vector<double>& ours, const std::vector<double>& peer) {
    std::vector<double> result;
    for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        if (peer[i] > 0)
            result.push_back(ours[i] / peer[i]);
    }
    return result;
}

// "median 0.95 (0.90-1.02, 10 pairs)"
inline void printRatios(const std::vector<double>& values) {
    if (values.empty()) {
        std::printf("no pairs");
        return;
    }
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    std::printf("median %.2f (%.2f-%.2f, %zu pairs)", median(values), *lowest, *highest, values.size());
}

// The machine's load averages over 1, 5 and 15 minutes, and when they were read.
inline void printLoad(const char* when) {
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
    std::fflush(stdout);
}

}
