#pragma once

#include "pipeline/TurnWorkers.h"

// The two mail steps of a turn: questions about the inbox, and mails to write. Both end
// the turn with their answer and one chip of their own.
namespace MailSteps {
TurnWorkers::Detector reading();
TurnWorkers::Detector writing();
// What a new mail is written from: this turn's attachments, else the previous answer
// when the message points at it.
std::optional<QString> writingSource(const ChainInput& input);
}
