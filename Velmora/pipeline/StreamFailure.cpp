/*
 * Sorts a caught exception into guardrail, context overflow or other, testing guardrail first, and
 * keeps its rendered text in each case.
 */
#include "pipeline/StreamFailure.h"

#include "engine/ModelErrors.h"

StreamFailure StreamFailure::of(const std::exception& error) {
    const QString description = ModelErrors::description(error);
    if (ModelErrors::isGuardrail(error))
        return {Kind::guardrail, description};
    if (ModelErrors::isContextOverflow(error))
        return {Kind::contextOverflow, description};
    return {Kind::other, description};
}
