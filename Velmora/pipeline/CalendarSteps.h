#pragma once

#include "pipeline/TurnWorkers.h"

// The calendar's steps of the chain: the year question that follows an event dated in the
// past, then checking off, the task list, a new event, a new reminder and the agenda. Each
// takes the message when the calendar's test for its request says yes.
namespace CalendarSteps {
TurnWorkers::Detector yearQuestion();
// The year question waits through a message with an attachment.
void yearQuestionWaits(const ChainInput& input);
TurnWorkers::Detector completeTask();
TurnWorkers::Detector taskList();
TurnWorkers::Detector event();
TurnWorkers::Detector reminder();
TurnWorkers::Detector agenda();
}
