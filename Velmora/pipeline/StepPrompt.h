#pragma once

#include <QString>

// Material for the model: the prompt becomes this and the chain goes on.
struct StepPrompt {
    QString prompt;

    bool operator==(const StepPrompt&) const = default;
};
