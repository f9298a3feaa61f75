#pragma once

#include "documents/GeneratedFile.h"
#include "documents/TableData.h"
#include "engine/AttachmentLabel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// One message of a conversation. Lists find a message by id, so there is deliberately
// no equality: two messages with the same text are still two messages.
class ChatMessage {
public:
    ChatMessage(bool isUser, const QString& text);

    QUuid id() const { return m_id; }
    bool isUser() const { return m_isUser; }

    QString text;
    QDateTime date = QDateTime::currentDateTime();
    bool working = false;                 // the answer is still being produced
    QStringList tools;                    // tool chips: research-log lines of the turn
    std::optional<QString> note;
    QList<AttachmentLabel> attachments;
    QList<GeneratedFile> files;
    std::optional<TableData> table;
    QStringList coreSuggestions;          // note texts the user may adopt into core knowledge
    QStringList photoIDs;
    QList<QByteArray> imageData;          // encoded images generated for the answer
    bool failed = false;                  // the answer says that what was asked was not done

private:
    QUuid m_id = QUuid::createUuid();
    bool m_isUser;
};
