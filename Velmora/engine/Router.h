#pragma once

#include "engine/Routing.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Asks the model what kind of request a message is.
namespace Router {
// The instructions with their few-shot examples, seventeen lines.
QString instructions();
// The model's record for the message (judged by its first 400 characters), or none when
// the model fails in any way; never throws.
QCoro::Task<std::optional<Routing>> decide(QString text);
}
