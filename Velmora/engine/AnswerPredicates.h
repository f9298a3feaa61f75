#pragma once

#include <QString>

// Tests on the model's own answer: answers that only announce a check or a search, and an
// opening sentence that merely restates today's date.
namespace AnswerPredicates {
bool promisesAction(const QString& answer);
bool promisesSearch(const QString& answer);
// The answer without its date preamble, unless the user's `prompt` asked for the date.
QString dropDatePreamble(const QString& answer, const QString& prompt);
}
