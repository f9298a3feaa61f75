#include "memory/ChatHistory.h"

#include "engine/ChatMessage.h"
#include "memory/ChatsFile.h"
#include "memory/ContextStore.h"
#include "platform/store/DataFolder.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QMultiHash>
#include <algorithm>

namespace {
constexpr qsizetype titleLength = 60;

std::optional<SavedMessage> savedForm(const ChatMessage& message) {
    if (message.working || message.text.isEmpty())
        return std::nullopt;
    // Kept in UTC, as read from the file: a local time would go through the C library's
    // time zone rules on every save.
    return SavedMessage{message.isUser(), message.text, message.date.toUTC(), message.tools, message.photoIDs,
                        message.imageData};
}

const QString answerMark = QStringLiteral("\nKI: ");
// Archived exchanges are stamped when the answer ends, later than both messages' dates.
constexpr qint64 clockSlackSeconds = 1;

// The answer part of an archived exchange, from its "KI: " mark on.
QString answerPart(const QString& exchange) {
    const qsizetype mark = exchange.indexOf(answerMark);
    return mark < 0 ? QString() : exchange.mid(mark);
}

// When an answer's exchange can have been archived: from its question until the next question.
struct ArchivedSpan {
    QDateTime from;
    QDateTime until;  // invalid for the chat's last exchange
    bool contains(const QDateTime& date) const {
        return date >= from && (!until.isValid() || date <= until);
    }
};

std::optional<QDateTime> nextQuestionDate(const QList<SavedMessage>& messages, qsizetype after) {
    for (qsizetype i = after + 1; i < messages.size(); ++i) {
        if (messages[i].isUser)
            return messages[i].date;
    }
    return std::nullopt;
}

// The texts the archive keeps of the chat's exchanges. The question is mostly archived as
// typed; where the turn rewrote it (a follow-up made whole, a mail's content given after
// the app asked for it) the archive holds the answer after another question, found by
// the answer and the time it was archived.
QSet<QString> archivedExchanges(const SavedChat& chat, const QList<MemoryEntry>& entries) {
    QSet<QString> texts;
    QMultiHash<QString, ArchivedSpan> answers;
    const QList<SavedMessage>& messages = chat.messages;
    for (qsizetype i = 0; i + 1 < messages.size(); ++i) {
        const SavedMessage& question = messages[i];
        const SavedMessage& answer = messages[i + 1];
        if (!question.isUser || answer.isUser)
            continue;
        const QString exchange = TextFold::trimmedWhitespace(ContextStore::exchange(question.text, answer.text));
        texts.insert(exchange);
        const std::optional<QDateTime> next = nextQuestionDate(messages, i + 1);
        answers.insert(answerPart(exchange), {question.date.addSecs(-clockSlackSeconds),
                                              next ? next->addSecs(clockSlackSeconds) : QDateTime()});
    }
    for (const MemoryEntry& entry : entries) {
        if (entry.isNote())
            continue;
        const auto spans = answers.equal_range(answerPart(entry.text));
        if (std::any_of(spans.first, spans.second, [&](const ArchivedSpan& span) { return span.contains(entry.date); }))
            texts.insert(entry.text);
    }
    return texts;
}

QDateTime newestNoteDate(const QList<MemoryEntry>& notes) {
    QDateTime newest;
    for (const MemoryEntry& note : notes) {
        if (!newest.isValid() || note.date > newest)
            newest = note.date;
    }
    return newest;
}
}

ChatHistory& ChatHistory::shared() {
    // Lives until the process ends; every change is already on disk by then.
    static ChatHistory* const history = new ChatHistory(DataFolder::path(), ContextStore::shared());
    return *history;
}

ChatHistory::ChatHistory(const QString& folder, ContextStore& store, Clock clock, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_clock(std::move(clock)),
      m_file(folder, QStringLiteral("chats"), [this] { emit errorChanged(); }) {
    load();
}

void ChatHistory::load() {
    const FileRead read = m_file.read();
    if (read.status == ReadStatus::missing)
        return;
    if (read.status == ReadStatus::read) {
        if (auto chats = ChatsFile::decode(read.bytes)) {
            m_chats = std::move(*chats);
            return;
        }
    }
    // Set aside before the next save could replace the chats it holds.
    m_file.setAside(m_clock());
}

void ChatHistory::write() {
    if (m_file.writable())
        m_file.write(m_encodedChats.array(m_chats));
}

void ChatHistory::save(const QUuid& id, const QList<ChatMessage>& messages, const QSet<QUuid>& contextIDs) {
    QList<SavedMessage> kept;
    for (const ChatMessage& message : messages) {
        if (auto saved = savedForm(message))
            kept.append(std::move(*saved));
    }
    const auto firstUser = std::find_if(kept.cbegin(), kept.cend(), [](const SavedMessage& m) { return m.isUser; });
    if (firstUser == kept.cend())
        return;
    SavedChat chat{id, titleFor(id, firstUser->text), kept.last().date, kept, contextIDs.values()};
    m_chats.removeIf([&](const SavedChat& stored) { return stored.id == id; });
    m_chats.prepend(std::move(chat));
    keepWithinCap();
    emit chatsChanged();
    write();
}

// Over the cap, the oldest chats go, those without messages (adopted from a memory window,
// which stays) before any conversation the user had.
void ChatHistory::keepWithinCap() {
    for (qsizetype i = m_chats.size() - 1; i >= 0 && m_chats.size() > maxChats; --i) {
        if (m_chats[i].messages.isEmpty())
            m_chats.removeAt(i);
    }
    if (m_chats.size() > maxChats)
        m_chats.resize(maxChats);
}

// An adopted chat keeps its window's name until its first save.
QString ChatHistory::titleFor(const QUuid& id, const QString& firstUserText) const {
    for (const SavedChat& chat : m_chats) {
        if (chat.id == id && chat.messages.isEmpty())
            return chat.title;
    }
    return Graphemes::prefix(QString(firstUserText).replace(u'\n', u' '), titleLength);
}

QList<ContextWindow> ChatHistory::deleteChat(const QUuid& id) {
    QList<QUuid> chatWindows;
    QSet<QString> exchanges;
    const auto chat = std::find_if(m_chats.cbegin(), m_chats.cend(), [&](const SavedChat& c) { return c.id == id; });
    if (chat != m_chats.cend()) {
        chatWindows = chat->contextIDs;
        exchanges = archivedExchanges(*chat, m_store.entries());
    }
    if (m_chats.removeIf([&](const SavedChat& stored) { return stored.id == id; }) > 0)
        emit chatsChanged();
    write();
    // The words of a deleted chat must not stay where the model can still find them.
    m_store.removeExchanges(exchanges);

    const QSet<QUuid> stillListed = listedWindowIDs();
    QList<ContextWindow> deleted;
    for (const ContextWindow& window : m_store.windows()) {
        if (chatWindows.contains(window.id) && !window.isCore() && !stillListed.contains(window.id)) {
            m_store.deleteWindow(window);
            deleted.append(window);
        }
    }
    return deleted;
}

QList<ContextWindow> ChatHistory::deleteAll() {
    QList<ContextWindow> deleted;
    for (const SavedChat& chat : chats())
        deleted += deleteChat(chat.id);
    // What was set aside as unreadable holds chats and notes too, and so does the unreadable
    // file itself until the next write.
    if (!m_file.setAsideCopies().isEmpty()) {
        write();
        m_file.removeSetAsideCopies();
    }
    m_store.removeSetAsideCopies();
    return deleted;
}

QList<ContextWindow> ChatHistory::windowsGoingWith(const QList<QUuid>& chatIDs) const {
    QSet<QUuid> going;
    QSet<QUuid> staying;
    for (const SavedChat& chat : m_chats) {
        QSet<QUuid>& windows = chatIDs.contains(chat.id) ? going : staying;
        for (const QUuid& id : chat.contextIDs)
            windows.insert(id);
    }
    QList<ContextWindow> found;
    for (const ContextWindow& window : m_store.windows()) {
        if (going.contains(window.id) && !staying.contains(window.id) && !window.isCore())
            found.append(window);
    }
    return found;
}

void ChatHistory::adoptOrphanContexts() {
    const QSet<QUuid> listed = listedWindowIDs();
    bool adopted = false;
    for (const ContextWindow& window : m_store.regularWindows()) {
        if (listed.contains(window.id))
            continue;
        const QDateTime newest = newestNoteDate(m_store.notes(window));
        m_chats.append(SavedChat{QUuid::createUuid(), window.name, newest.isValid() ? newest : m_clock().toUTC(), {}, {window.id}});
        adopted = true;
    }
    if (!adopted)
        return;
    std::stable_sort(m_chats.begin(), m_chats.end(), [](const SavedChat& a, const SavedChat& b) { return a.date > b.date; });
    emit chatsChanged();
    write();
}

std::optional<QString> ChatHistory::memoryName(const SavedChat& chat) const {
    for (const ContextWindow& window : m_store.windows()) {
        if (!window.isCore() && chat.contextIDs.contains(window.id))
            return window.name;
    }
    return std::nullopt;
}

QSet<QUuid> ChatHistory::listedWindowIDs() const {
    QSet<QUuid> listed;
    for (const SavedChat& chat : m_chats) {
        for (const QUuid& id : chat.contextIDs)
            listed.insert(id);
    }
    return listed;
}
