#pragma once

#include "documents/ChatAttachment.h"
#include "engine/Art.h"
#include "engine/ChatModel.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The values one turn of a chat hands from stage to stage; they live only while it runs.
struct TurnState {
    QString text;       // what the detectors, the router and the prompt work on
    QString typedText;  // what the user's message shows
    QList<ChatAttachment> turnAttachments;
    std::optional<ChatModel::Topic> previousTopic;
    bool toolsAllowed = false;  // short enough and no text task
    std::optional<QString> understoodLine;
    QString attachmentText;
    QString longText;   // full texts of attachments cut for the prompt
    Art routedArt = Art::antwort;
    QUuid workingID;    // the working answer
    qsizetype logStart = 0;

    std::optional<QString> previousAnswer;
    QString prompt;
    std::optional<QString> directAnswer;
    bool pageRead = false;
    bool claimed = false;     // no router and no second web search
    bool skipUpdate = false;  // no automatic memory update

    bool noteAdded = false;
    bool fileAnswer = false;  // the file session answers
    std::optional<QString> searchQuery;
    bool citeSources = false;
    QString firstPrompt;      // as the first stream got it; the retries send it again

    bool hasAttachment() const { return !turnAttachments.isEmpty(); }

    bool operator==(const TurnState&) const = default;
};
