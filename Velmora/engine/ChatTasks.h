#pragma once

#include "engine/Art.h"
#include "engine/Lang.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Single text jobs on the model: summarise, list keywords, rewrite, translate, answer
// briefly, or read a receipt. Each job runs in a fresh session without tools.
namespace ChatTasks {
// Characters of the text a job sees; longer texts are split by the caller.
constexpr qsizetype maxInputChars = 2500;

// The model's answer as it is. `language` is a translation's target language by name
// (English when blank), `reply` the answer language of the other jobs. Model errors are
// thrown to the caller.
QCoro::Task<QString> run(Art art, QString text, QString language, Lang reply);
// The status line shown while a job runs, in the UI language.
QString label(Art art);

// The message asks for a receipt or an invoice to be read.
bool wantsInvoice(const QString& text);
// The receipt's fields as a German list; values that do not occur in the document are
// marked as uncertain. A guardrail refusal is asked once more of the permissive model;
// other model errors, and any of the retry, are thrown.
QCoro::Task<QString> invoice(QString document);
}
