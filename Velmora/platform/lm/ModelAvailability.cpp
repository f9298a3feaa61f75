/*
 * Turns the reasons a model cannot answer into fixed texts and back through one table, so both
 * directions agree.
 */
#include "platform/lm/ModelAvailability.h"

#include "platform/lm/EnumNames.h"

namespace {
using Reason = ModelAvailability::Reason;

// The size is spelled out, so a new Reason needs both a row here and a larger count.
constexpr std::array<EnumNames::Entry<Reason>, 3> reasonNames{{
    {Reason::noModelFile, "no model file"},
    {Reason::failedToLoad, "failed to load"},
    {Reason::modelNotReady, "model not ready"},
}};
}

QString ModelAvailability::reason() const {
    return unavailableReason ? toString(*unavailableReason) : QString();
}

QString ModelAvailability::toString(Reason reason) {
    return EnumNames::nameOf(reasonNames, reason);
}

std::optional<ModelAvailability::Reason> ModelAvailability::fromString(const QString& name) {
    return EnumNames::valueNamed(reasonNames, name);
}
