#pragma once

#include "documents/ChatAttachment.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "engine/ResearchLog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What a worker sees of the turn that hands it the message.
struct ChainInput {
    QString text;
    QString attachmentText;
    QList<ChatAttachment> turnAttachments;
    std::optional<QString> previousAnswer;
    std::optional<ChatModel::Topic> previousTopic;
    std::optional<QString> lastWeatherPrompt;
    Lang lang = Lang::de;
    QString context;          // the memory text of the chat's windows
    QStringList userTexts;    // every user message of the chat, oldest first
    std::shared_ptr<ResearchLog> log;

    bool operator==(const ChainInput&) const = default;
};
