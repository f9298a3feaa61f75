#pragma once

#include "memory/SavedMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

// A conversation kept in the chat history. A chat adopted from a memory window has no
// messages and lists only that window.
struct SavedChat {
    QUuid id;                  // the conversation's chat id, so each save replaces the record
    QString title;
    QDateTime date;            // of the last message
    QList<SavedMessage> messages;
    QList<QUuid> contextIDs;   // memory windows active in the chat; order carries no meaning

    bool operator==(const SavedChat&) const = default;
};
