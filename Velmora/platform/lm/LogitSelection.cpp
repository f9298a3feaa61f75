#include "platform/lm/LogitSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

// Eight lanes: AVX2 where the processor has it (chosen at load time), two SSE halves elsewhere.
#define VELMORA_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

namespace {
using Floats = float __attribute__((vector_size(32)));
using Ints = int32_t __attribute__((vector_size(32)));
// Logits are aligned to floats only.
using UnalignedFloats = float __attribute__((vector_size(32), aligned(4), may_alias));
constexpr int lanes = 8;
// Four vectors in flight hide the latency of each compare.
constexpr int vectorsPerStep = 4;
constexpr int step = lanes * vectorsPerStep;
// The values are summed up by their blocks' maxima: a few hundred blocks to a vocabulary.
constexpr int block = 8 * step;

inline const UnalignedFloats& vectorAt(const float* values) {
    return *reinterpret_cast<const UnalignedFloats*>(values);
}

int blockCount(int count) {
    return (count + block - 1) / block;
}

// The largest value of each block.
VELMORA_WIDE_VECTORS void blockMaxima(const float* values, int count, float* maxima) {
    for (int b = 0; b < blockCount(count); ++b) {
        const int begin = b * block;
        const int end = std::min(count, begin + block);
        float largest = values[begin];
        if (end - begin == block) {
            Floats partial[vectorsPerStep];
#pragma GCC unroll 4
            for (int k = 0; k < vectorsPerStep; ++k) {
                partial[k] = vectorAt(values + begin + k * lanes);
            }
            for (int i = begin + step; i < end; i += step) {
#pragma GCC unroll 4
                for (int k = 0; k < vectorsPerStep; ++k) {
                    const Floats current = vectorAt(values + i + k * lanes);
                    partial[k] = current > partial[k] ? current : partial[k];
                }
            }
            for (int k = 0; k < vectorsPerStep; ++k) {
                for (int lane = 0; lane < lanes; ++lane) {
                    largest = std::max(largest, partial[k][lane]);
                }
            }
        } else {
            largest = *std::max_element(values + begin, values + end);
        }
        maxima[b] = largest;
    }
}

// Start of the first step at or after `from` that holds a value above the threshold; `end`
// (or the start of an incomplete last step) when none does.
VELMORA_WIDE_VECTORS int nextStepAbove(const float* values, int from, int end, float threshold) {
    const Floats limit = Floats{} + threshold;
    for (; from + step <= end; from += step) {
        Ints above = vectorAt(values + from) > limit;
#pragma GCC unroll 4
        for (int k = 1; k < vectorsPerStep; ++k) {
            above |= vectorAt(values + from + k * lanes) > limit;
        }
        uint64_t words[lanes / 2];
        std::memcpy(words, &above, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0) {
            return from;
        }
    }
    return from;
}

std::vector<float> allBlockMaxima(const float* values, int count) {
    std::vector<float> maxima(static_cast<size_t>(blockCount(count)));
    blockMaxima(values, count, maxima.data());
    return maxima;
}

// The best values offered, largest first, at most `wanted` of them, none below the floor.
class Leaders {
public:
    Leaders(int wanted, float floor) : m_wanted(size_t(wanted)), m_floor(floor) { m_entries.reserve(m_wanted + 1); }

    // Only a value above this can enter.
    float threshold() const { return m_entries.size() == m_wanted ? m_entries.back().first : m_floor; }

    // Offered in index order: an equal value later on stays behind the earlier one.
    void offer(float value, int index) {
        if (!(value > threshold())) {
            return;
        }
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), value,
                                         [](float v, const std::pair<float, int>& entry) { return v > entry.first; });
        m_entries.insert(at, {value, index});
        if (m_entries.size() > m_wanted) {
            m_entries.pop_back();
        }
    }

    std::vector<int> indices() const {
        std::vector<int> result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries) {
            result.push_back(entry.second);
        }
        return result;
    }

private:
    size_t m_wanted;
    float m_floor;
    std::vector<std::pair<float, int>> m_entries;
};
}

int LogitSelection::firstMaximum(const float* values, int count) {
    const std::vector<float> maxima = allBlockMaxima(values, count);
    // The first block holding the largest value holds its first place.
    const int best = int(std::max_element(maxima.begin(), maxima.end()) - maxima.begin());
    const float* begin = values + best * block;
    return int(std::find(begin, values + std::min(count, (best + 1) * block), maxima[size_t(best)]) - values);
}

std::vector<int> LogitSelection::largest(const float* values, int count, int wanted) {
    if (wanted <= 0) {
        return {};
    }
    const std::vector<float> maxima = allBlockMaxima(values, count);
    // The wanted-th largest block maximum: at least `wanted` values reach it, so every value
    // that belongs among the best does too, and only blocks whose maximum reaches it are read.
    float floor = -INFINITY;
    if (size_t(wanted) < maxima.size()) {
        std::vector<float> ranked = maxima;
        std::nth_element(ranked.begin(), ranked.begin() + (wanted - 1), ranked.end(), std::greater<float>());
        floor = ranked[size_t(wanted - 1)];
    }
    Leaders leaders(wanted, std::nextafter(floor, -INFINITY));
    for (int b = 0; b < int(maxima.size()); ++b) {
        if (!(maxima[size_t(b)] >= floor)) {
            continue;
        }
        const int end = std::min(count, (b + 1) * block);
        for (int i = b * block; i < end;) {
            i = nextStepAbove(values, i, end, leaders.threshold());
            for (const int stepEnd = std::min(end, i + step); i < stepEnd; ++i) {
                leaders.offer(values[i], i);
            }
        }
    }
    return leaders.indices();
}
