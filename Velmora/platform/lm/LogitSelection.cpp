#include "platform/lm/LogitSelection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

inline const UnalignedFloats& vectorAt(const float* values) {
    return *reinterpret_cast<const UnalignedFloats*>(values);
}

// Start of the first step at or after `from` that holds a value above the threshold; the
// start of the incomplete last step when none does.
VELMORA_WIDE_VECTORS int nextStepAbove(const float* values, int from, int count, float threshold) {
    const Floats limit = Floats{} + threshold;
    for (; from + step <= count; from += step) {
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

// The best values so far, largest first, at most `wanted` of them.
class Leaders {
public:
    explicit Leaders(int wanted) : m_wanted(size_t(wanted)) { m_entries.reserve(m_wanted + 1); }

    bool full() const { return m_entries.size() == m_wanted; }
    // Once full, only a value above this enters.
    float threshold() const { return m_entries.back().first; }

    // Offered in index order: an equal value later in the list stays behind the earlier one.
    void offer(float value, int index) {
        if (full() && !(value > threshold())) {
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
    std::vector<std::pair<float, int>> m_entries;
};
}

VELMORA_WIDE_VECTORS int LogitSelection::firstMaximum(const float* values, int count) {
    int i = 0;
    int bestIndex = 0;
    float best = values[0];
    if (count >= step) {
        // Per lane the largest value and where it first occurs.
        Floats maxima[vectorsPerStep];
        Ints where[vectorsPerStep];
        Ints position[vectorsPerStep];
#pragma GCC unroll 4
        for (int k = 0; k < vectorsPerStep; ++k) {
            maxima[k] = vectorAt(values + k * lanes);
            position[k] = Ints{0, 1, 2, 3, 4, 5, 6, 7} + k * lanes;
            where[k] = position[k];
        }
        for (i = step; i + step <= count; i += step) {
#pragma GCC unroll 4
            for (int k = 0; k < vectorsPerStep; ++k) {
                position[k] += step;
                const Floats current = vectorAt(values + i + k * lanes);
                const Ints greater = current > maxima[k];
                maxima[k] = greater ? current : maxima[k];
                where[k] = greater ? position[k] : where[k];
            }
        }
        for (int k = 0; k < vectorsPerStep; ++k) {
            for (int lane = 0; lane < lanes; ++lane) {
                const float value = maxima[k][lane];
                const int index = where[k][lane];
                if (value > best || (value == best && index < bestIndex)) {
                    best = value;
                    bestIndex = index;
                }
            }
        }
    }
    for (; i < count; ++i) {
        if (values[i] > best) {
            best = values[i];
            bestIndex = i;
        }
    }
    return bestIndex;
}

std::vector<int> LogitSelection::largest(const float* values, int count, int wanted) {
    if (wanted <= 0) {
        return {};
    }
    Leaders leaders(std::min(wanted, count));
    int i = 0;
    while (i < count) {
        // Almost every step holds nothing above the leaders; only those that do are read value by value.
        if (leaders.full()) {
            i = nextStepAbove(values, i, count, leaders.threshold());
        }
        const int end = std::min(count, i + step);
        for (; i < end; ++i) {
            leaders.offer(values[i], i);
        }
    }
    return leaders.indices();
}
