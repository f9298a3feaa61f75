#pragma once

#include "engine/ChatModel.h"
#include "engine/ClauseReader.h"
#include "pipeline/ChainInput.h"
#include "pipeline/MemoryText.h"
#include "pipeline/StepOutcome.h"
#include "pipeline/StreamFailure.h"
#include "pipeline/TurnState.h"
#include "pipeline/TurnStep.h"
#include "pipeline/TurnWorkers.h"

#include <QPointer>
#include <optional>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// One turn of a chat: a sent message from intake to the finished answer. The stages share
// the turn's state and these helpers; the working answer is found by its id, so a reset or
// another chat opened meanwhile takes no writes, and the turn then stops quietly. The chat
// may also be destroyed while the turn waits (its window closed): then it is no longer
// current either, and the turn touches nothing of it.
class Turn {
public:
    explicit Turn(ChatModel& chat);

    // Returns when the turn is over; a refused send returns at once and changes nothing.
    QCoro::Task<> run();

    // Only while the turn is still current: the chat may be gone after any await.
    ChatModel& chat() const { return *m_chat; }
    TurnState& state() { return m_state; }
    const TurnState& state() const { return m_state; }
    const TurnWorkers& workers() const { return m_chat->workers(); }
    std::shared_ptr<ResearchLog> log() const { return m_chat->sharedLog(); }
    bool toolsOn() const { return m_chat->useTools(); }
    bool stillCurrent() const;

    QString workingText() const;
    bool workingIsWorking() const;
    void changeWorking(const std::function<void(ChatMessage&)>& change);
    // The working answer shows the line; it stays marked as working.
    void showStatus(const QString& status);
    // The same, for a retry or a second pass that starts the answer anew.
    void showRestart(const QString& status);
    void removeWorking();
    // Ends the turn with the error; an answer the model had not begun yet is removed.
    void failWith(const QString& description);
    // Keeps the exchange in the memory's archive; false when it was not saved.
    bool archive(const QString& answer) const;
    // Gives the main session a note to keep in its transcript; its reply and failure are dropped.
    QCoro::Task<> tellSession(QString note);
    // A memory window made during the turn becomes the chat's and receives its later notes.
    void joinWindow(const QUuid& window);

    // Streams the model's answer to the prompt into the working answer; none when it worked.
    QCoro::Task<std::optional<StreamFailure>> stream(QString prompt, bool file);
    // The same for a retry or a second pass, which nothing repairs: a failure ends the turn.
    QCoro::Task<bool> streamOrFail(QString prompt, bool file);

    // The turn's message as every gate and step reads it: read when first asked, and again only
    // when the chain joins a waiting request to the text.
    const ClauseReader::MessageReading& reading() const;
    ChainInput chainInput() const;
    // Asks the step's detector and, when it takes the message, shows the step's status line
    // and runs its worker; nothing when the step has no worker or it does not take the message.
    QCoro::Task<StepOutcome> runStep(TurnStep step);
    // A finished answer of a worker becomes the turn's direct answer; false for any other
    // outcome, and when the chat has moved on to another conversation meanwhile.
    bool takeAnswer(const StepOutcome& outcome);
    // The memory text of the chat's windows as the turn first asks for it, shared by the
    // grounding and all the steps of the turn; read only when one of them looks at it: with a
    // large memory it costs more than a direct answer.
    MemoryText memoryText() const;

private:
    QCoro::Task<> proceed();
    void addNote();
    bool asksRouter() const;
    QString failureText(const StreamFailure& failure) const;

    QPointer<ChatModel> m_chat;
    quint64 m_conversation;
    TurnState m_state;
    mutable std::optional<MemoryText> m_memoryText;
    mutable std::optional<ClauseReader::MessageReading> m_reading;
};
