#pragma once

#include "documents/ChatAttachment.h"
#include "platform/lm/ModelAvailability.h"

#include <QList>
#include <QString>
#include <exception>

// Tells the model's failures apart by kind, never by message text, and describes them to
// the user in the interface language.
namespace ModelErrors {
// The model declined the content; the caller may retry on the permissive model.
bool isGuardrail(const std::exception& error);
// The conversation no longer fits the model's context; the caller may retry condensed.
bool isContextOverflow(const std::exception& error);
// What went wrong, for the user: a sentence per kind of model error, any other error's own text.
QString description(const std::exception& error);
// The overflow's sentence, then the attachments that take most of the room (the three
// largest, largest first, with their share of the attachments' text) and that sending the
// question again with fewer of them helps.
QString overflowWith(const QList<ChatAttachment>& attachments);
// The description as it reads inside brackets of a longer sentence: without its full stop.
QString clause(const std::exception& error);
// Why the model cannot answer ("no model file found"); empty when it can.
QString reason(const ModelAvailability& availability);
}
