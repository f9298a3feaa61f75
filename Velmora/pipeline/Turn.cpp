/*
 * Drives a turn from the sent message to its answer. run() lets the intake decide whether a turn
 * starts; proceed() then goes through the keyword chain, the note, the router where it is still
 * needed, and the answer stage. What they find out travels in m_state. Since the chat can be reset
 * or destroyed during an await, stillCurrent() is asked again after the chain and the router, and
 * the helpers that write the working answer ask it themselves.
 */
#include "pipeline/Turn.h"

#include "engine/ModelErrors.h"
#include "memory/ContextStore.h"
#include "pipeline/AnswerStage.h"
#include "pipeline/KeywordChain.h"
#include "pipeline/RouterBranch.h"
#include "pipeline/SendIntake.h"
#include "pipeline/TurnNotes.h"
#include "pipeline/TurnSelection.h"

// The conversation number is taken once, here. When the chat's number later differs,
// stillCurrent() is false for the rest of the turn.
Turn::Turn(ChatModel& chat) : m_chat(&chat), m_conversation(chat.conversationNumber()) {}

QCoro::Task<> Turn::run() {
    SendIntake intake(*this);
    const bool started = co_await intake.run();
    if (!started)
        co_return;
    co_await proceed();
    // The one place a started turn ends: the chat screen saves the chat when this changes.
    // A reset chat is no longer busy either; a destroyed one is left alone.
    if (m_chat)
        m_chat->setBusy(false);
}

QCoro::Task<> Turn::proceed() {
    if (!stillCurrent())
        co_return;
    KeywordChain chain(*this);
    const bool ended = co_await chain.run();
    if (ended || !stillCurrent())
        co_return;
    // Stands between the chain and the router: the note depends on whether the chain left a direct
    // answer, and asksRouter() reads noteAdded.
    addNote();
    if (asksRouter()) {
        RouterBranch branch(*this);
        co_await branch.run();
        if (!stillCurrent())
            co_return;
    }
    AnswerStage answer(*this);
    co_await answer.run();
}

void Turn::addNote() {
    const std::optional<QString> note =
        TurnNotes::note(m_state.text, m_state.previousAnswer.value_or(QString()), m_state.hasAttachment(),
                        m_state.directAnswer.has_value());
    if (!note)
        return;
    // Goes into the prompt and not into the text, so the archive and the memory update get the
    // user's own words.
    m_state.prompt += *note;
    m_state.noteAdded = true;
}

// One of the three marks is enough to skip the router. toolsOn() reaches into the chat, so the
// turn must be current here.
bool Turn::asksRouter() const {
    return toolsOn() && !m_state.directAnswer && !m_state.claimed && !m_state.noteAdded;
}

// The QPointer turns null when the chat is destroyed, so it is tested before the number is read.
bool Turn::stillCurrent() const {
    return m_chat && m_chat->conversationNumber() == m_conversation;
}

// Empty for a turn no longer current, for a message that is gone and for a text that is really
// empty; callers can't tell these apart.
QString Turn::workingText() const {
    if (!stillCurrent())
        return QString();
    const qsizetype index = m_chat->indexOfMessage(m_state.workingID);
    return index < 0 ? QString() : m_chat->messages().at(index).text;
}

bool Turn::workingIsWorking() const {
    if (!stillCurrent())
        return false;
    const qsizetype index = m_chat->indexOfMessage(m_state.workingID);
    return index >= 0 && m_chat->messages().at(index).working;
}

// The gate for writes to the working answer: a change from a turn no longer current is dropped
// without a sign to the caller.
void Turn::changeWorking(const std::function<void(ChatMessage&)>& change) {
    if (!stillCurrent())
        return;
    m_chat->updateMessage(m_state.workingID, change);
}

void Turn::showStatus(const QString& status) {
    changeWorking([&](ChatMessage& message) { message.text = status; });
}

// Setting working again also matters for a failure: failWith() then removes the message with its
// status line instead of leaving it as an answer.
void Turn::showRestart(const QString& status) {
    changeWorking([&](ChatMessage& message) {
        message.working = true;
        message.text = status;
    });
}

void Turn::removeWorking() {
    if (!stillCurrent())
        return;
    // Looked up by id at the moment of removal, because no position is kept across awaits.
    const qsizetype index = m_chat->indexOfMessage(m_state.workingID);
    if (index < 0)
        return;
    QList<ChatMessage> messages = m_chat->messages();
    messages.removeAt(index);
    m_chat->setMessages(messages);
}

void Turn::failWith(const QString& description) {
    if (!stillCurrent())
        return;
    m_chat->setError(description);
    // While the message is marked as working its text may be just a status line, so it goes. A
    // text no longer marked as working stays beside the error.
    if (workingText().isEmpty() || workingIsWorking())
        removeWorking();
}

// Hands a failure back as a value, so the caller can choose between a repair and failWith(). The
// prompt is a copy in the coroutine's frame and lasts as long as the streaming.
QCoro::Task<std::optional<StreamFailure>> Turn::stream(QString prompt, bool file) {
    try {
        auto answer = m_chat->streamAnswer(prompt, m_state.workingID, file);
        co_await std::move(answer);
    } catch (const std::exception& error) {
        co_return StreamFailure::of(error);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> Turn::streamOrFail(QString prompt, bool file) {
    const std::optional<StreamFailure> failure = co_await stream(prompt, file);
    if (failure)
        failWith(failureText(*failure));
    co_return !failure;
}

// An overflow names the files in the prompt that take the room: the turn's own, or those
// of the file session that answers.
QString Turn::failureText(const StreamFailure& failure) const {
    if (failure.kind != StreamFailure::Kind::contextOverflow)
        return failure.description;
    // The turn's own attachments are named first, even when a file session answers; an overflow
    // with neither keeps the plain description.
    if (m_state.hasAttachment())
        return ModelErrors::overflowWith(m_state.turnAttachments);
    if (m_state.fileAnswer)
        return ModelErrors::overflowWith(m_chat->fileAtts());
    return failure.description;
}

QCoro::Task<> Turn::tellSession(QString note) {
    // The shared pointer keeps the session alive until the reply is in, even if the chat lets go
    // of it meanwhile.
    const std::shared_ptr<LanguageModelSession> session = m_chat->makeSession();
    try {
        auto telling = session->respond(note);
        co_await telling;
    } catch (const std::exception&) {
        // The reply is not wanted, and a refusal changes nothing the user sees.
    }
}

// Uses the turn's state and the shared store but not the chat, so it also works once the chat is
// gone.
bool Turn::archive(const QString& answer) const {
    return ContextStore::archiveShared(ContextStore::exchange(m_state.text, answer));
}

void Turn::joinWindow(const QUuid& window) {
    if (!stillCurrent())
        return;
    QSet<QUuid> ids = m_chat->contextIDs();
    // A set, so a window already joined is not doubled; the write target moves to it in either
    // case.
    ids.insert(window);
    m_chat->setContextIDs(ids);
    m_chat->setWriteTargetID(window);
}

// Built from the window ids at the first call and then kept, so a window joined later in the turn
// does not change it.
MemoryText Turn::memoryText() const {
    if (!m_memoryText)
        m_memoryText = MemoryText(m_chat->contextIDs());
    return *m_memoryText;
}

// The kept reading holds as long as its message equals the turn's text. The reference points into
// that cache, so a call after the text has changed overwrites what an earlier caller still holds.
const ClauseReader::MessageReading& Turn::reading() const {
    if (!m_reading || m_reading->message != m_state.text)
        m_reading = ClauseReader::read(m_state.text);
    return *m_reading;
}

// Put together anew at each call, so a step sees what earlier steps left in the state. text is the
// command read out of the message, message the whole of it. The turn must be current, since the
// chat is read without a check.
ChainInput Turn::chainInput() const {
    return {.text = reading().command,
            .message = m_state.text,
            .attachmentText = m_state.attachmentText,
            .turnAttachments = m_state.turnAttachments,
            .fileAttachments = m_chat->fileMode() ? m_chat->fileAtts() : QList<ChatAttachment>(),
            .previousAnswer = m_state.previousAnswer,
            .previousTopic = m_state.previousTopic,
            .lastWeatherPrompt = m_chat->lastWeatherPrompt(),
            .lang = m_chat->lang(),
            .context = memoryText(),
            .userTexts = TurnSelection::userTexts(m_chat->messages()),
            .writeTargetID = m_chat->writeTargetID(),
            .log = log(),
            .answerID = m_state.workingID,
            .previousAnswerID = TurnSelection::previousAnswerID(m_chat->messages())};
}

QCoro::Task<StepOutcome> Turn::runStep(TurnStep step) {
    const auto detector = workers().detectors.find(step);
    if (detector == workers().detectors.end())
        co_return StepPassed{};
    // Held in this frame until the work is done: if the job is a lambda coroutine, its captures
    // live in the closure and not in its own frame.
    const std::optional<TurnWorkers::StepJob> job = detector->second(chainInput());
    if (!job)
        co_return StepPassed{};
    // Shown after the detector has taken the message, so a step that declines leaves no status
    // behind.
    if (const std::optional<QString> status = TurnSteps::statusLine(step))
        showStatus(*status);
    const TurnWorkers::ShowStatus show = [this](const QString& status) { showStatus(status); };
    auto work = (*job)(show);
    co_return co_await std::move(work);
}

// Topic and weather prompt are replaced when the answer brings new ones; otherwise the chat keeps
// its earlier values. directAnswer, claimed and skipUpdate are overwritten each time.
bool Turn::takeAnswer(const StepOutcome& outcome) {
    const auto* answer = std::get_if<StepAnswer>(&outcome);
    if (!answer || !stillCurrent())
        return false;
    m_state.directAnswer = answer->text;
    m_state.claimed = answer->claimed;
    m_state.skipUpdate = answer->skipUpdate;
    if (answer->topic)
        m_chat->setLastTopic(answer->topic);
    if (answer->weatherPrompt)
        m_chat->setLastWeatherPrompt(answer->weatherPrompt);
    if (!answer->photoIDs.isEmpty())
        changeWorking([&](ChatMessage& message) { message.photoIDs = answer->photoIDs; });
    if (answer->failed)
        changeWorking([](ChatMessage& message) { message.failed = true; });
    return true;
}
