#pragma once

#include "pipeline/ChainInput.h"
#include "pipeline/StepOutcome.h"
#include "pipeline/TurnWorkers.h"

#include <qcoro/qcorotask.h>

// Reads the attached receipt into a German field list, which becomes the turn's answer.
// Unlike the other direct answers it leaves the memory update on; a failed reading gives
// up silently and the model answers about the attachment instead.
namespace ReceiptStep {
// Takes a message that asks for a receipt to be read; the chain asks only when the turn
// brings attachment text.
TurnWorkers::Detector detector();
QCoro::Task<StepOutcome> run(ChainInput input);
}
