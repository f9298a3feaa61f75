/*
 * Checks the two ways of picking tokens from a list of logits: the index of the best value, and
 * the indices of the best few in falling order. Both must prefer the lower index among equal
 * values, so that a choice does not depend on how the scan is split up. The inputs are a repeating
 * pattern of low values with chosen peaks written over it.
 */
#include "platform/lm/LogitSelection.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// About a vocabulary's size, not a multiple of the scan's step, with a gentle slope so that
// most of the scan finds nothing better.
std::vector<float> logits(int count) {
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Values run from -5.0 to -4.001, so the peaks used in the tables stand out. Index 1 gives
        // 7919 % 1000 = 919, hence -4.081. The product stays within an int for 151936 values, at
        // about 1.2 billion.
        values[size_t(i)] = float((i * 7919) % 1000) / 1000.0f - 5.0f;
    }
    return values;
}

struct Peak {
    int at;
    float value;
};

// Peaks replace the pattern's values, and each index must lie below count.
std::vector<float> withPeaks(int count, const std::vector<Peak>& peaks) {
    std::vector<float> values = logits(count);
    for (const Peak& peak : peaks) {
        values[size_t(peak.at)] = peak.value;
    }
    return values;
}
}

TEST(LogitSelection, FirstMaximumFindsTheFirstOfEqualBestValuesAnywhere) {
    struct Case {
        const char* name;
        int count;
        std::vector<Peak> peaks;
        int expected;
    };
    // Tied peaks are listed out of index order, as in 90000, 33, 150000, where 33 must win. The
    // all-negative case would catch a search that starts from zero instead of from a real value.
    const std::vector<Case> cases = {
        {"one value", 1, {}, 0},
        {"short list", 7, {{5, 3.0f}}, 5},
        {"at the start", 151936, {{0, 9.0f}}, 0},
        {"in the middle", 151936, {{70001, 9.0f}}, 70001},
        {"in the tail beyond the last full step", 151936, {{151935, 9.0f}}, 151935},
        {"equal values in different lanes", 151936, {{90000, 9.0f}, {33, 9.0f}, {150000, 9.0f}}, 33},
        {"equal values in one lane", 151936, {{64, 9.0f}, {32, 9.0f}}, 32},
        {"all negative", 100, {{42, -0.5f}}, 42},
    };
    for (const Case& c : cases) {
        const std::vector<float> values = withPeaks(c.count, c.peaks);
        EXPECT_EQ(LogitSelection::firstMaximum(values.data(), c.count), c.expected) << c.name;
    }
}

TEST(LogitSelection, LargestListsTheBestInOrderWithEarlierIndicesFirstAmongEquals) {
    struct Case {
        const char* name;
        int count;
        std::vector<Peak> peaks;
        int wanted;
        std::vector<int> expected;
    };
    // With peaks of 6.0 at 800 and 70 and 7.0 at 3, two wanted places go to 3 and then 70, and 800
    // drops out. Asking for 5 of 3 values gives 3 indices, not padding.
    const std::vector<Case> cases = {
        {"peaks across the vocabulary", 151936, {{100, 7.0f}, {151930, 9.0f}, {5000, 8.0f}}, 3, {151930, 5000, 100}},
        {"ties keep index order", 151936, {{9000, 6.0f}, {10, 6.0f}, {500, 7.0f}}, 3, {500, 10, 9000}},
        {"the last wanted place goes to the earlier of equals", 151936, {{800, 6.0f}, {70, 6.0f}, {3, 7.0f}}, 2,
         {3, 70}},
        {"more wanted than values", 3, {{0, 1.0f}, {1, 3.0f}, {2, 2.0f}}, 5, {1, 2, 0}},
        {"none wanted", 100, {{1, 1.0f}}, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<float> values = withPeaks(c.count, c.peaks);
        EXPECT_EQ(LogitSelection::largest(values.data(), c.count, c.wanted), c.expected) << c.name;
    }
}

TEST(LogitSelection, LargestAgreesWithAFullSortOnAVocabulary) {
    const std::vector<float> values = logits(151936);
    const std::vector<int> best = LogitSelection::largest(values.data(), int(values.size()), 40);
    ASSERT_EQ(best.size(), 40u);
    // The slope repeats every 1000 values: the best value 40 times over, at its first 40 places.
    int expectedIndex = 0;
    // Ends within 1000 steps because 7919 shares no factor with 1000, so each remainder occurs
    // once per 1000 indices. It stops at 321, as 321 * 7919 = 2541999.
    while ((expectedIndex * 7919) % 1000 != 999) {
        ++expectedIndex;
    }
    EXPECT_EQ(best.front(), expectedIndex);
    for (size_t i = 1; i < best.size(); ++i) {
        EXPECT_EQ(values[size_t(best[i])], values[size_t(best.front())]);
        // Strictly rising indices show both the tie order and that no index is listed twice.
        EXPECT_LT(best[i - 1], best[i]);
    }
}
