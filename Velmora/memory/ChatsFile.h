#pragma once

#include "memory/SavedChat.h"

#include <QByteArray>
#include <QList>
#include <optional>

// "chats.json": one compact array of chats. Every key is written and required; one bad
// record rejects the whole file.
namespace ChatsFile {
QByteArray encode(const QList<SavedChat>& chats);
// One chat as it stands in the array; the history writes the array from these.
QByteArray encodeChat(const SavedChat& chat);
std::optional<QList<SavedChat>> decode(const QByteArray& bytes);
}
