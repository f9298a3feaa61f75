#pragma once

#include "app/IntentResult.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The three actions offered outside the chat window: a question answered by a chat of its
// own that no screen shows and that takes no notes, and the summary and translation jobs.
// None of them throws; every failure comes back as a text.
namespace VelmoraIntentRunner {
QCoro::Task<IntentResult> ask(QString question);
// A short summary in the language the text is written in.
QCoro::Task<IntentResult> summarize(QString text);
// `target` names the language in German ("Englisch"); a blank one means English.
QCoro::Task<IntentResult> translate(QString text, QString target);

// Said when the model cannot answer, in the interface language.
QString modelUnavailable();
// The answer as a plain text: without web, mail, phone and message links and without bold marks.
QString cleanAnswer(const QString& answer);
}
