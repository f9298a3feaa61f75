#pragma once

#include "engine/Lang.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// Short follow-ups ("Und in Italien?", "Where was he born?") rewritten into standalone
// questions with the model. A rewrite is used only when it neither answers, invents nor
// changes the language. Belongs to the main thread.
namespace ContextResolver {
// One to eight words without a line break that open with a connector, hold a pronoun, or
// are at most two words ending in "?".
bool needsContext(const QString& message);

// The accepted rewrite, trimmed, or none on any model failure or failed check.
QCoro::Task<std::optional<QString>> resolve(QString message, QString previousQuestion, QString previousAnswer,
                                            Lang lang);

// The pieces of resolve that involve no model.
// The answer without link targets and bold markers, as the model sees it.
QString cleanedAnswer(const QString& answer);
// The folded words of more than three letters.
QStringList words(const QString& text);
// The record the model fills: {"frage": …}.
QJsonObject resolvedSchema();
// A rewrite longer than 250 characters is refused anyway: room for one at one token per
// character, and the key.
constexpr int maxRecordTokens = 288;
// The model's rewrite if it passes every check, trimmed; `cleanedPreviousAnswer` as
// cleanedAnswer gives it.
std::optional<QString> checkedRewrite(const QString& rewrite, const QString& message, const QString& previousQuestion,
                                      const QString& cleanedPreviousAnswer, Lang lang);
}
