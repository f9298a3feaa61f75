#pragma once

#include "pipeline/ChainInput.h"
#include "pipeline/StepOutcome.h"
#include "tools/web/WebServices.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Places nearby, answered from the map without the model.
namespace PlacesStep {
// Whether the text asks whether places are open ("geöffnet", "open", "öppet" …).
bool asksWhetherOpen(const QString& text);
// Searches `category` around the user; without a known place the answer says how to give one.
QCoro::Task<StepOutcome> run(ChainInput input, QString category, WebServices services);
}
