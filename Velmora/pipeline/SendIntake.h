#pragma once

#include "engine/ChatModel.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Turn;

// The start of a turn: takes the typed text and the waiting attachments, settles the text
// the turn works on (default question, latest photo, language, follow-up rewriting, the
// resolver) and whom the address book knows, and appends the user's message and an empty
// working answer.
class SendIntake {
public:
    explicit SendIntake(Turn& turn);

    // False, with nothing changed, when there is nothing to send, a turn is running or
    // attachments are still loading. When the chat moves to another conversation while the
    // intake waits, nothing is appended to it.
    QCoro::Task<bool> run();

private:
    bool accepts() const;
    void start();
    QCoro::Task<> readAddressBook();
    QCoro::Task<> takeLatestPhoto();
    void rewriteFollowUp();
    std::optional<QString> rewrittenFrom(const ChatModel::Topic& topic) const;
    bool mayResolve(const QString& previousAnswer) const;
    QCoro::Task<> resolve();
    void takeTable();
    void appendMessages();

    Turn& m_turn;
};
