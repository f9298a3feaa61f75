#pragma once

#include "engine/ChatModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// What a worker that took the message gives back to the turn.

// A finished answer: the turn skips every later step and the model.
struct StepAnswer {
    QString text;
    bool claimed = true;     // no router and no second search
    bool skipUpdate = true;  // no automatic memory update afterwards
    std::optional<ChatModel::Topic> topic;  // what a short follow-up may build on
    QStringList photoIDs;
    std::optional<QString> weatherPrompt;   // the question a weather follow-up refers to

    bool operator==(const StepAnswer&) const = default;
};

// Material for the model: the prompt becomes this and the chain goes on.
struct StepPrompt {
    QString prompt;

    bool operator==(const StepPrompt&) const = default;
};

// The worker ended the turn itself with this answer.
struct StepEnding {
    QString text;
    // The answer's chips; none takes the research-log lines of the turn.
    std::optional<QStringList> chips;
    bool archive = true;

    bool operator==(const StepEnding&) const = default;
};

// Nothing: the step gave up and the turn goes on as if it had not been asked.
struct StepPassed {
    bool operator==(const StepPassed&) const = default;
};

// Not std::monostate: a task's result holder would take that for "no result yet".
using StepOutcome = std::variant<StepPassed, StepAnswer, StepPrompt, StepEnding>;
