#pragma once

#include "pipeline/ChainInput.h"
#include "pipeline/StepOutcome.h"
#include "tools/web/WebServices.h"

#include <qcoro/qcorotask.h>

// A place search the router recognised: the model turns the message into a filter, and the
// map answers it. Passes to the model's own answer when no filter or no place results.
namespace SearchFilterStep {
QCoro::Task<StepOutcome> run(ChainInput input, WebServices services);
}
