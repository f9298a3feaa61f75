#pragma once

#include <optional>

// How one request samples. Every request has a response length cap, so a model that
// never stops cannot hold a turn forever.
struct GenerationOptions {
    static constexpr int defaultMaximumResponseTokens = 2048;

    bool greedy = false;                // false: the backend's default sampling
    std::optional<double> temperature;  // unset: the backend's default
    int maximumResponseTokens = defaultMaximumResponseTokens;
    // The first reply must be a call of one of the session's tools.
    bool toolChoiceRequired = false;

    static GenerationOptions greedySampling() {
        GenerationOptions options;
        options.greedy = true;
        return options;
    }

    // The same options with a cap that fits a short record, so a rambling model stops early.
    GenerationOptions limitedTo(int tokens) const {
        GenerationOptions options = *this;
        options.maximumResponseTokens = tokens;
        return options;
    }

    bool operator==(const GenerationOptions&) const = default;
};
