/*
 * Runs a message through an ordered table of steps and stops at the first one that answers. A slot
 * is tried only when its gate opens and, for a step that acts, when the message asks for action;
 * Turn then runs the step, and its outcome either ends the turn, claims the answer, changes the
 * prompt or lets the message pass. The steps talk to each other through TurnState, so an early one
 * can close the gates of later ones. Grounding comes first, and a waiting create request is joined
 * between the second and third slot.
 */
#include "pipeline/KeywordChain.h"

#include "documents/TableRequest.h"
#include "engine/ChainPredicates.h"
#include "engine/Grounding.h"
#include "engine/MessageText.h"
#include "memory/ContextStore.h"
#include "pipeline/DocumentStep.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"

using namespace Qt::Literals::StringLiterals;

KeywordChain::KeywordChain(Turn& turn) : m_turn(turn) {}

const std::vector<KeywordChain::Slot>& KeywordChain::chainSlots() {
    // The order decides when several steps could take the same message. slotsBeforeCreateRequest
    // counts the entries up to mail reading, so adding or moving a slot there means changing that
    // number too.
    static const std::vector<Slot> chain{
        {TurnStep::image, Gate::toolsWithoutAttachment, true},
        {TurnStep::mailReading, Gate::mailReading},
        {TurnStep::mailWriting, Gate::mailWriting, true},
        {TurnStep::document, Gate::document, true},
        {TurnStep::remember, Gate::always, true},
        {TurnStep::receipt, Gate::receipt},
        {TurnStep::webPage, Gate::webPage},
        {TurnStep::shortcut, Gate::direct, true},
        // "Remind me tomorrow not to eat sugar" asks for a reminder, not for health data.
        {TurnStep::health, Gate::directButNoCalendarCommand},
        {TurnStep::music, Gate::direct},
        {TurnStep::call, Gate::directButNoCalendarCommand, true},
        {TurnStep::message, Gate::directButNoCalendarCommand, true},
        {TurnStep::photos, Gate::direct},
        {TurnStep::contacts, Gate::directButNoCalendarCommand},
        {TurnStep::paymentPlan, Gate::withoutAttachmentOrAnswer},
        {TurnStep::yearQuestion, Gate::withoutAttachmentOrAnswer},
        {TurnStep::completeTask, Gate::direct, true},
        {TurnStep::taskList, Gate::direct},
        {TurnStep::event, Gate::direct, true},
        {TurnStep::reminder, Gate::direct, true},
        {TurnStep::agenda, Gate::direct},
        {TurnStep::places, Gate::direct},
        {TurnStep::route, Gate::direct},
    };
    return chain;
}

QCoro::Task<bool> KeywordChain::run() {
    // Has to precede the slots: it sets the source for tool arguments and the previous answer that
    // the mail and document steps may write from.
    ground();
    if (m_turn.state().hasAttachment())
        m_turn.workers().passWithAttachment(m_turn.chainInput());
    if (const std::optional<QString> understood = m_turn.state().understoodLine)
        m_turn.log()->add(*understood);
    const Result first = co_await trySlots(0, slotsBeforeCreateRequest);
    if (first == Result::ended)
        co_return true;
    joinPendingCreate();
    if (asksForContent())
        co_return true;
    // Set after the join, so the prompt includes a request that was waiting, and before the
    // remaining slots, because the web page step may replace it and must not be overwritten.
    m_turn.state().prompt = m_turn.state().text;
    const Result rest = co_await trySlots(slotsBeforeCreateRequest, qsizetype(chainSlots().size()));
    co_return rest == Result::ended;
}

// What tools may take as arguments: what the user wrote and what the chat remembers.
void KeywordChain::ground() {
    TurnState& state = m_turn.state();
    const ChatModel& chat = m_turn.chat();
    const QStringList before{state.text, state.attachmentText};
    const MemoryText memory = m_turn.memoryText();
    QStringList after{chat.conversationSummary().value_or(QString())};
    after.append(TurnSelection::userTexts(chat.messages()));
    // The lambda owns copies and so does not depend on this object. The memory text is fetched
    // only when the source is called, which spares turns that never check an argument.
    Grounding::shared().setSource([before, memory, after] { return (before + QStringList{memory.text()} + after).join(u'\n'); });
    state.previousAnswer = TurnSelection::previousAnswer(chat.messages());
}

bool KeywordChain::opens(Gate gate) const {
    const TurnState& state = m_turn.state();
    const TurnWorkers& workers = m_turn.workers();
    const QString text = m_turn.reading().command;
    const bool withoutAttachment = !state.hasAttachment();
    switch (gate) {
    case Gate::toolsWithoutAttachment:
        return m_turn.toolsOn() && withoutAttachment;
    case Gate::mailReading:
        // While a create request waits for its content, the message may be that content, so the
        // inbox step stays out of the way.
        return !m_turn.chat().pendingCreate() && withoutAttachment && m_turn.toolsOn();
    case Gate::mailWriting:
        // Needs neither tools nor an empty attachment list. A text like "Remind me to email Bob"
        // that counts as a reminder is left to the reminder step.
        return workers.isMailRequest(text) && !workers.isReminderRequest(text) && !workers.isCalendarCommand(text);
    case Gate::document:
        // The document slot stands before the slots for these requests, so it has to give way here
        // or it could take their messages first.
        return !workers.isReminderRequest(text) && !workers.isEventRequest(text) &&
               !workers.isTaskListQuestion(text) && !workers.namesMessageTarget(text) && !workers.namesShortcut(text);
    case Gate::always:
        return true;
    case Gate::receipt:
        return !state.attachmentText.isEmpty();
    case Gate::webPage:
        return !state.directAnswer && m_turn.chat().useWeb() && withoutAttachment &&
               MessageText::fitsARequest(text);
    case Gate::direct:
        // pageRead closes this gate once a page is in the prompt, so the direct steps no longer
        // compete with the answer about that page.
        return m_turn.toolsOn() && state.toolsAllowed && !state.directAnswer && !state.pageRead && withoutAttachment &&
               !m_turn.reading().asksNoStep();
    case Gate::directButNoCalendarCommand:
        // "Check off Call the dentist" and "Hake E-Mail an Chef ab" name to-dos; "Call Bob
        // about the new task" is a call.
        return opens(Gate::direct) && !workers.isCalendarCommand(text);
    case Gate::withoutAttachmentOrAnswer:
        return withoutAttachment && !state.directAnswer;
    }
    return false;
}

QCoro::Task<KeywordChain::Result> KeywordChain::trySlots(qsizetype first, qsizetype last) {
    for (qsizetype i = first; i < last; ++i) {
        const Result result = co_await trySlot(chainSlots().at(size_t(i)));
        if (result != Result::passed)
            co_return result;
    }
    co_return Result::passed;
}

// A step that acts runs only when a clause asks for it; sorting, filtering or exporting an
// attached table asks the document step in words of its own ("Sortiere die Tabelle nach Betrag").
bool KeywordChain::asked(Slot slot) const {
    const TurnState& state = m_turn.state();
    // Steps that only look something up need no request to act; their gate and their worker
    // decide.
    if (!slot.acts || m_turn.reading().asksToAct())
        return true;
    if (slot.step != TurnStep::document || (!state.hasAttachment() && !m_turn.chat().fileMode()))
        return false;
    // The wording alone is tried first; only if that fails is the table fetched, to compare the
    // message with its contents.
    if (TableRequest::asksOfTable(state.text))
        return true;
    // "Zeig mir nur Tanken", "Total per category": rows or columns of the table at hand.
    const std::optional<CSVTable> table = DocumentStep::table(m_turn.chainInput());
    return table && TableRequest::asksOfTable(state.text, *table);
}

QCoro::Task<KeywordChain::Result> KeywordChain::trySlot(Slot slot) {
    if (!opens(slot.gate) || !asked(slot))
        co_return Result::passed;
    const StepOutcome outcome = co_await m_turn.runStep(slot.step);
    // A turn that was replaced while the step ran counts as ended: the outcome is dropped and no
    // further slot is tried.
    if (!m_turn.stillCurrent())
        co_return Result::ended;
    if (const auto* prompt = std::get_if<StepPrompt>(&outcome)) {
        TurnState& state = m_turn.state();
        state.prompt = prompt->prompt;
        // The message still counts as passed, so the chain goes on. With pageRead set the direct
        // gates are shut, while the payment plan and year question slots can still open.
        state.pageRead = true;
        state.claimed = true;
        co_return Result::passed;
    }
    if (const auto* ending = std::get_if<StepEnding>(&outcome)) {
        auto ended = end(*ending);
        co_await ended;
        co_return Result::ended;
    }
    co_return m_turn.takeAnswer(outcome) ? Result::claimed : Result::passed;
}

// A mail or document request that waited for its content takes this message as it.
void KeywordChain::joinPendingCreate() {
    ChatModel& chat = m_turn.chat();
    const std::optional<QString> waiting = chat.pendingCreate();
    if (!waiting)
        return;
    // Cleared before the checks, so a request waits for one message only, even if that message
    // turns out to be something else.
    chat.setPendingCreate(std::nullopt);
    TurnState& state = m_turn.state();
    const TurnWorkers& workers = m_turn.workers();
    // With "Write to Bob" waiting, the message "Tuesday works" becomes "Write to Bob: Tuesday
    // works". A message with an attachment or a create request of its own stands alone.
    if (!state.hasAttachment() && !workers.isMailRequest(state.text) && !workers.isDocumentRequest(state.text))
        state.text = *waiting + u": "_s + state.text;
}

bool KeywordChain::asksForContent() {
    TurnState& state = m_turn.state();
    const TurnWorkers& workers = m_turn.workers();
    const QString text = m_turn.reading().command;
    const bool createRequest = workers.isMailRequest(text) || workers.isDocumentRequest(text);
    // An attachment or a reference to the previous answer already supplies the content, and
    // reminders and calendar commands belong to other steps, so none of these leads to a question.
    if (!createRequest || !m_turn.reading().asksToAct() || state.hasAttachment() ||
        workers.isReminderRequest(text) || workers.isCalendarCommand(text) || workers.refersToPrevious(text) ||
        !ChainPredicates::lacksContent(text, workers.recipientName(text)))
        return false;
    // Remembered in the chat, not in the turn, because the content arrives with the next message
    // and joinPendingCreate looks for it there.
    m_turn.chat().setPendingCreate(text);
    const QString question = contentQuestion();
    m_turn.changeWorking([&](ChatMessage& message) {
        message.text = question;
        message.working = false;
    });
    return true;
}

QString KeywordChain::contentQuestion() const {
    const QString text = m_turn.reading().command;
    const TurnWorkers& workers = m_turn.workers();
    // Mail is tested first, so a text that counts as both a mail and a document request gets a
    // mail question.
    if (!workers.isMailRequest(text)) {
        return Lang::t(u"Was soll in das Dokument? Gib mir den Inhalt oder ein paar Stichpunkte, ich mache daraus das "
                       u"Dokument."_s,
                       u"What should go into the document? Give me the content or a few bullet points and I'll create "
                       u"it."_s,
                       u"Vad ska stå i dokumentet? Ge mig innehållet eller några stödord så skapar jag det."_s);
    }
    if (const std::optional<QString> name = workers.recipientName(text)) {
        return Lang::t(u"Was soll in der Mail an "_s + *name +
                           u" stehen? Erzähl mir kurz, worum es geht, ich formuliere daraus die Mail."_s,
                       u"What should the email to "_s + *name + u" say? Tell me briefly what it's about and I'll write it."_s,
                       u"Vad ska det stå i mejlet till "_s + *name +
                           u"? Berätta kort vad det gäller så formulerar jag mejlet."_s);
    }
    return Lang::t(u"Was soll in der Mail stehen, und an wen geht sie? Erzähl mir kurz, worum es geht."_s,
                   u"What should the email say, and who is it for? Tell me briefly what it's about."_s,
                   u"Vad ska det stå i mejlet, och vem ska det till? Berätta kort vad det gäller."_s);
}

QCoro::Task<> KeywordChain::end(StepEnding ending) {
    // Chips the step has set win, even an empty list; only unset ones are replaced by what was
    // logged since the turn began.
    const QStringList chips = ending.chips.value_or(m_turn.log()->entriesSince(m_turn.state().logStart));
    // The answer is shown before the session and memory work below, so the user does not wait for
    // either.
    m_turn.changeWorking([&](ChatMessage& message) {
        message.text = ending.text;
        message.tools = chips;
        message.files = ending.files;
        message.table = ending.table;
        if (!ending.images.isEmpty())
            message.imageData = ending.images;
        message.failed = ending.failed;
        message.working = false;
    });
    if (ending.createdWindow)
        m_turn.joinWindow(*ending.createdWindow);
    if (ending.sessionNote) {
        auto telling = m_turn.tellSession(*ending.sessionNote);
        co_await telling;
        // Telling the session can take a while; a turn replaced in the meantime is not archived.
        if (!m_turn.stillCurrent())
            co_return;
    }
    if (ending.archive && !ContextStore::isSharedLoaded()) {
        m_turn.archive(ending.text);
    } else if (ending.archive) {
        // Written on a worker, as a finished answer's exchange is: a large memory would stall the window.
        ContextStore::SaveBatch batch(ContextStore::shared());
        m_turn.archive(ending.text);
        auto saving = batch.closeInBackground();
        co_await saving;
    }
}
