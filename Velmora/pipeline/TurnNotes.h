#pragma once

#include <QString>
#include <optional>

// The short German note a prompt gets when the message is small talk, agrees to the last
// suggestion or answers the assistant's own question. At most one applies.
namespace TurnNotes {
std::optional<QString> note(const QString& text, const QString& previousAnswer, bool hasAttachment,
                            bool hasDirectAnswer);
}
