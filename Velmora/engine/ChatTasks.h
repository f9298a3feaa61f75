#pragma once

#include "engine/Art.h"
#include "engine/Lang.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Single text jobs on the model: summarise, list keywords, rewrite, translate, or answer
// briefly. Each job runs in a fresh session without tools.
namespace ChatTasks {
// Characters of the text a job sees; longer texts are split by the caller.
constexpr qsizetype maxInputChars = 2500;

// The model's answer as it is. `language` is a translation's target language by name
// (English when blank), `reply` the answer language of the other jobs. Model errors are
// thrown to the caller.
QCoro::Task<QString> run(Art art, QString text, QString language, Lang reply);
// The status line shown while a job runs, in the UI language.
QString label(Art art);
}
