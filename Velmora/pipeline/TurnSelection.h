#pragma once

#include "documents/ChatAttachment.h"
#include "engine/Art.h"
#include "engine/ChatMessage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// Which earlier messages a turn builds on, and how it gathers the texts of attachments.
// During a turn the last two messages are its own question and working answer.
namespace TurnSelection {
// The last answer that is no longer being written.
std::optional<QString> lastSettledAnswer(const QList<ChatMessage>& messages);
std::optional<QString> lastUserText(const QList<ChatMessage>& messages);
// The last answer before the running turn's two messages.
std::optional<QString> previousAnswer(const QList<ChatMessage>& messages);
// The answer directly before the running turn's two messages; none after a user's message.
std::optional<QUuid> previousAnswerID(const QList<ChatMessage>& messages);
// The user's messages before the running turn's two messages, in order.
QStringList earlierQuestions(const QList<ChatMessage>& messages);
// The question a bare "google that" refers to: the last earlier one that is no such command.
std::optional<QString> searchTopic(const QList<ChatMessage>& messages);
QStringList userTexts(const QList<ChatMessage>& messages);

// The prompt texts of the attachments, each under its name in square brackets; a long one
// contributes the passages that fit the question.
QString attachmentText(const QList<ChatAttachment>& attachments, const QString& question);
// Files of earlier turns for a later question: each long file's passages that fit it, under
// its name; short files (whose whole text the file session already has) only on request.
QString filePassages(const QList<ChatAttachment>& attachments, const QString& question, bool withShortFiles);
// The full texts of the attachments that were cut for the prompt.
QString fullTexts(const QList<ChatAttachment>& attachments);
// The line the working answer shows while a long document is worked on section by section.
QString progressText(Art art, int section, int total);
}
