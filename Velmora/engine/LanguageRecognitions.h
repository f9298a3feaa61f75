#pragma once

#include "platform/text/LanguageRecognizer.h"

#include <QString>
#include <functional>
#include <vector>

// The languages recognised in the last few texts. A turn asks the language of its message from
// the intake, the clause reader and the steps' readers; each text is recognised once.
namespace LanguageRecognitions {

using Recognize = std::function<std::vector<LanguageHypothesis>(const QString& window)>;

// What `recognize` tells of `window`, asked only when none of the last few windows was it.
std::vector<LanguageHypothesis> of(const QString& window, const Recognize& recognize);
// How many windows were recognised afresh in this process.
int made();

}
