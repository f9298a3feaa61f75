#pragma once

#include <QString>
#include <optional>

// The places in a turn where a worker may take the message: the keyword chain's steps in
// their fixed order, then the weather answer and the router's search filter.
enum class TurnStep {
    image,
    mailReading,
    mailWriting,
    document,
    remember,
    receipt,
    webPage,
    shortcut,
    health,
    music,
    call,
    message,
    photos,
    contacts,
    paymentPlan,
    yearQuestion,
    completeTask,
    taskList,
    event,
    reminder,
    agenda,
    places,
    route,
    weather,
    searchFilter,
};

namespace TurnSteps {
QString toString(TurnStep step);
// The line the working answer shows while the step's worker runs, in the UI language;
// none for the steps that show nothing until their answer.
std::optional<QString> statusLine(TurnStep step);
}
