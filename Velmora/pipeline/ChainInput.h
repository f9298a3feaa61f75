#pragma once

#include "documents/ChatAttachment.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "pipeline/MemoryText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

// What a worker sees of the turn that hands it the message.
struct ChainInput {
    QString text;             // what the message asks, as the steps read it
    QString message;          // the message as the user wrote it
    QString attachmentText;
    QList<ChatAttachment> turnAttachments;
    QList<ChatAttachment> fileAttachments;  // the chat's file mode; empty when it is off
    std::optional<QString> previousAnswer;
    std::optional<ChatModel::Topic> previousTopic;
    std::optional<QString> lastWeatherPrompt;
    Lang lang = Lang::de;
    MemoryText context;       // the memory text of the chat's windows
    QStringList userTexts;    // every user message of the chat, oldest first
    std::optional<QUuid> writeTargetID;  // the window the chat's notes go into
    std::shared_ptr<ResearchLog> log;
    QUuid answerID;                        // the answer this turn is writing
    std::optional<QUuid> previousAnswerID; // the answer just before this turn's message

    bool operator==(const ChainInput&) const = default;
};
