/*
 * Maps a model error to a retry and spends that retry's flag in the same step.
 */
#include "engine/TurnRetries.h"

#include "engine/ModelErrors.h"

#include <utility>

std::optional<TurnRetries::Kind> TurnRetries::take(const std::exception& error) {
    // The exchange runs only for a matching error, so an overflow leaves this retry unspent.
    if (ModelErrors::isGuardrail(error) && !std::exchange(m_permissiveTried, true))
        return Kind::permissiveModel;
    if (ModelErrors::isContextOverflow(error) && !std::exchange(m_condensedTried, true))
        return Kind::condensedConversation;
    return std::nullopt;
}
