#pragma once

#include "engine/ChatModel.h"

#include <QString>
#include <QStringList>
#include <optional>

// A finished answer: the turn skips every later step and the model.
struct StepAnswer {
    QString text;
    bool claimed = true;     // no router and no second search
    bool skipUpdate = true;  // no automatic memory update afterwards
    std::optional<ChatModel::Topic> topic;  // what a short follow-up may build on
    QStringList photoIDs;
    std::optional<QString> weatherPrompt;   // the question a weather follow-up refers to
    bool failed = false;                    // the answer says that what was asked was not done

    bool operator==(const StepAnswer&) const = default;
};
