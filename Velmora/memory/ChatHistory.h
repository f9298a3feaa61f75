#pragma once

#include "memory/ChatsFile.h"
#include "memory/Clock.h"
#include "memory/ContextWindow.h"
#include "memory/GuardedFile.h"
#include "memory/SavedChat.h"
#include "platform/store/EncodedRecords.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class ChatMessage;
class ContextStore;

// The saved conversations, newest first, kept in "chats.json" in the data folder and
// written whole after every change. Chats and memory windows are linked by window ids.
// Belongs to the main thread.
class ChatHistory : public QObject {
    Q_OBJECT

public:
    static constexpr int maxChats = 200;

    static ChatHistory& shared();
    // Loads "chats.json" from the folder; tests pass their own folder, store and clock.
    ChatHistory(const QString& folder, ContextStore& store, Clock clock = systemClock(), QObject* parent = nullptr);

    QList<SavedChat> chats() const { return m_chats; }
    // Why changes are not reaching the disk; empty while they are.
    QString lastError() const { return m_file.lastError(); }
    // Where the unreadable file found at start was set aside; empty when none was.
    QString setAsidePath() const { return m_file.setAsidePath(); }

    // Stores the finished messages of a conversation under its chat id, at the front.
    void save(const QUuid& id, const QList<ChatMessage>& messages, const QSet<QUuid>& contextIDs);
    // Removes the chat, its exchanges from the archive and the memory windows no other chat
    // lists (never the core window); gives the windows it deleted.
    QList<ContextWindow> deleteChat(const QUuid& id);
    // Deletes every chat, and the unreadable files of chats and memory set aside earlier.
    QList<ContextWindow> deleteAll();
    // The unreadable chat files set aside so far that still lie in the data folder.
    QStringList setAsideCopies() const { return m_file.setAsideCopies(); }
    // The memory windows that deleting these chats would delete, in the store's order.
    QList<ContextWindow> windowsGoingWith(const QList<QUuid>& chatIDs) const;
    // Every regular memory window that no chat lists becomes a chat without messages.
    void adoptOrphanContexts();
    // The name of the chat's first regular window in the store's order.
    std::optional<QString> memoryName(const SavedChat& chat) const;

signals:
    void chatsChanged();
    void errorChanged();

private:
    void load();
    void write();
    void keepWithinCap();
    QSet<QUuid> listedWindowIDs() const;
    QString titleFor(const QUuid& id, const QString& firstUserText) const;

    ContextStore& m_store;
    Clock m_clock;
    GuardedFile m_file;
    QList<SavedChat> m_chats;
    // Only the chat that changed is encoded again when the history is written.
    EncodedRecords<SavedChat> m_encodedChats{ChatsFile::encodeChat};
};
