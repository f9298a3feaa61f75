#pragma once

#include "pipeline/ChainInput.h"
#include "pipeline/StepOutcome.h"
#include "tools/web/WebServices.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Driving questions, answered from the route service without the model.
namespace RouteStep {
// The recent user messages the model reads a missing destination from.
constexpr int kRecentMessages = 3;

// Whether the text asks about traffic ("stau", "traffic" …).
bool asksTraffic(const QString& text);
// Passes when no destination can be found; asks for the start when there is none or it is the
// destination itself.
QCoro::Task<StepOutcome> run(ChainInput input, WebServices services);
}
