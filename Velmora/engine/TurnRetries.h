#pragma once

#include <exception>
#include <optional>

// The retries one turn may still make after a model error. Each kind is made at most
// once: a model that refuses or overflows again ends the turn with its error instead of
// retrying forever.
class TurnRetries {
public:
    enum class Kind {
        permissiveModel,        // after a guardrail refusal
        condensedConversation,  // after a context overflow
    };

    // The retry this error calls for, if the turn has not made it yet; it counts as made.
    std::optional<Kind> take(const std::exception& error);

private:
    bool m_permissiveTried = false;
    bool m_condensedTried = false;
};
