#include "pipeline/StreamFailure.h"

#include "engine/ModelErrors.h"
#include "platform/lm/GenerationError.h"

StreamFailure StreamFailure::of(const std::exception& error) {
    const auto* generation = dynamic_cast<const GenerationError*>(&error);
    const QString description = generation ? generation->description() : QString::fromUtf8(error.what());
    if (ModelErrors::isGuardrail(error))
        return {Kind::guardrail, description};
    if (ModelErrors::isContextOverflow(error))
        return {Kind::contextOverflow, description};
    return {Kind::other, description};
}
