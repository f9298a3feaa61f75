#include "engine/ModelErrors.h"

#include "platform/lm/GenerationError.h"

namespace {
bool hasKind(const std::exception& error, GenerationError::Kind kind) {
    const auto* generation = dynamic_cast<const GenerationError*>(&error);
    return generation && generation->kind() == kind;
}
}

namespace ModelErrors {
bool isGuardrail(const std::exception& error) {
    return hasKind(error, GenerationError::Kind::guardrailViolation);
}

bool isContextOverflow(const std::exception& error) {
    return hasKind(error, GenerationError::Kind::exceededContextWindowSize);
}
}
