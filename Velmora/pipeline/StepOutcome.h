#pragma once

#include "pipeline/StepAnswer.h"
#include "pipeline/StepEnding.h"
#include "pipeline/StepPrompt.h"

#include <variant>

// What a worker that was asked gives back to the turn. Nothing: the step gave up and the
// turn goes on as if it had not been asked.
struct StepPassed {
    bool operator==(const StepPassed&) const = default;
};

// Not std::monostate: a task's result holder would take that for "no result yet".
using StepOutcome = std::variant<StepPassed, StepAnswer, StepPrompt, StepEnding>;
