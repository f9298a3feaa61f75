/*
 * Turns what stands in the input field into a started turn. run copies text and attachments into
 * the turn's state and tests them there; start then empties the field and marks the chat busy
 * before the first wait. While the address book, a photo or the resolver is awaited the
 * conversation can change, so run checks for that before it writes to the chat again. The text is
 * settled in steps, fixed follow-up rules before the resolver, and the messages are appended last.
 */
#include "pipeline/SendIntake.h"

#include "documents/TableStore.h"
#include "engine/IntakePredicates.h"
#include "engine/KnownPeople.h"
#include "engine/MessageText.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"
#include "platform/text/TextFold.h"
#include "tools/personal/ContactsTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One image among the attachments is enough: a PDF and a photo together give the picture question.
QString defaultQuestion(const QList<ChatAttachment>& attachments) {
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.kind == ChatAttachment::Kind::image)
            return u"Was ist auf dem Bild zu sehen?"_s;
    }
    return u"Fasse den Anhang kurz zusammen."_s;
}

// A short follow-up such as "und morgen?" completed from what the last direct answer was about.
struct FollowUpRebuilder {
    QString rest;

    QString operator()(const ChatModel::HealthTopic& topic) const {
        return IntakePredicates::healthWord(topic.metric) + u" "_s + rest;
    }
    QString operator()(const ChatModel::ContactTopic& topic) const { return topic.name + u" "_s + rest; }
    QString operator()(const ChatModel::AgendaTopic&) const {
        return Lang::t(u"Was steht "_s + rest + u" an?"_s, u"What's on my calendar "_s + rest + u"?"_s,
                       u"Vad har jag i kalendern "_s + rest + u"?"_s);
    }
    QString operator()(const ChatModel::WeatherTopic& topic) const {
        // With rest "morgen" and place "Köln" the German text is "Wie wird das Wetter morgen in
        // Köln?".
        if (topic.place)
            return Lang::t(u"Wie wird das Wetter "_s + rest + u" in "_s + *topic.place + u"?"_s,
                           u"What's the weather "_s + rest + u" in "_s + *topic.place + u"?"_s,
                           u"Hur blir vädret "_s + rest + u" i "_s + *topic.place + u"?"_s);
        return Lang::t(u"Wie wird das Wetter "_s + rest + u"?"_s, u"What's the weather "_s + rest + u"?"_s,
                       u"Hur blir vädret "_s + rest + u"?"_s);
    }
    QString operator()(const ChatModel::PhotosTopic&) const {
        return Lang::t(u"Zeig mir die Fotos "_s + rest, u"Show me the photos "_s + rest, u"Visa bilderna "_s + rest);
    }
};
}

SendIntake::SendIntake(Turn& turn) : m_turn(turn) {}

QCoro::Task<bool> SendIntake::run() {
    TurnState& state = m_turn.state();
    ChatModel& chat = m_turn.chat();
    // The chat's own input is cleared in start, after accepts, so a refused send keeps what was
    // typed.
    state.text = TextFold::trimmedWhitespace(chat.input());
    state.turnAttachments = chat.pending();
    if (!accepts())
        co_return false;
    // accepts lets an empty text through when something is attached, so there is an attachment to
    // ask about.
    if (state.text.isEmpty())
        state.text = defaultQuestion(state.turnAttachments);
    start();
    co_await readAddressBook();
    // After each wait the chat may hold another conversation: the turn has started, so it
    // reports true and ends without writing to the new one.
    co_await takeLatestPhoto();
    if (!m_turn.stillCurrent())
        co_return true;

    chat.setLang(Lang::detect(state.text, chat.lang()));
    // Kept before any rewriting: it is what the chat shows, and mayResolve compares with it to see
    // whether a rule has already changed the text.
    state.typedText = state.text;
    rewriteFollowUp();
    co_await resolve();
    if (!m_turn.stillCurrent())
        co_return true;

    // Moved out after rewriteFollowUp has read it. Left in place, a topic would outlast the turn
    // after its answer and steer later follow-ups.
    state.previousTopic = chat.lastTopic();
    chat.setLastTopic(std::nullopt);
    state.toolsAllowed =
        MessageText::fitsARequest(state.text) && !IntakePredicates::isTextTask(state.text);
    appendMessages();
    // Marks where this turn's log entries begin; SecondPass looks from here for a search.
    state.logStart = m_turn.log()->count();
    co_return true;
}

bool SendIntake::accepts() const {
    const TurnState& state = m_turn.state();
    const ChatModel& chat = m_turn.chat();
    return (!state.text.isEmpty() || state.hasAttachment()) && !chat.isBusy() && !chat.loadingAttachments();
}

// Text typed from here on belongs to the next turn.
void SendIntake::start() {
    ChatModel& chat = m_turn.chat();
    chat.setInput(QString());
    chat.setPending({});
    chat.setError(std::nullopt);
    // From here accepts refuses a second send, also while the intake waits.
    chat.setBusy(true);
}

// Whom a word before a comma addresses is read against the address book as it is now.
QCoro::Task<> SendIntake::readAddressBook() {
    ContactStore& store = ContactsTool::store();
    auto asking = store.requestAccess();
    if (!co_await asking) {
        // Refused access empties the known contacts, so names from an earlier reading do not
        // linger.
        KnownPeople::setContacts({});
        co_return;
    }
    auto reading = store.everyone();
    const QList<Contact> everyone = co_await reading;
    KnownPeople::setContacts(everyone);
}

// A missing or unreadable photo is no reason to stop: the turn goes on without it.
QCoro::Task<> SendIntake::takeLatestPhoto() {
    TurnState& state = m_turn.state();
    if (state.hasAttachment() || !m_turn.toolsOn() || !m_turn.workers().asksAboutLastPhoto(state.text))
        co_return;
    const TurnWorkers::PhotoLoader latest = m_turn.workers().latestPhoto;
    std::optional<ChatAttachment> photo = co_await latest();
    if (photo)
        state.turnAttachments = {*photo};
}

void SendIntake::rewriteFollowUp() {
    TurnState& state = m_turn.state();
    const std::optional<ChatModel::Topic> topic = m_turn.chat().lastTopic();
    if (state.hasAttachment() || !topic)
        return;
    if (const std::optional<QString> rewritten = rewrittenFrom(*topic))
        state.text = *rewritten;
}

std::optional<QString> SendIntake::rewrittenFrom(const ChatModel::Topic& topic) const {
    const QString& text = m_turn.state().text;
    if (const auto* contact = std::get_if<ChatModel::ContactTopic>(&topic)) {
        if (std::optional<QString> question = IntakePredicates::contactFollowUp(text, contact->name))
            return question;
    }
    if (std::holds_alternative<ChatModel::WeatherTopic>(topic)) {
        // A new place replaces the old one: "Berlin" after the weather for Köln gives "Wie wird
        // das Wetter in Berlin?".
        if (const std::optional<QString> place = IntakePredicates::followUpPlace(text))
            return Lang::t(u"Wie wird das Wetter in "_s + *place + u"?"_s, u"What's the weather in "_s + *place + u"?"_s,
                           u"Hur blir vädret i "_s + *place + u"?"_s);
    }
    const std::optional<QString> rest = IntakePredicates::followUpRest(text);
    if (!rest)
        return std::nullopt;
    // std::visit needs an overload for each kind of topic, so a new kind does not compile until
    // FollowUpRebuilder handles it.
    return std::visit(FollowUpRebuilder{*rest}, topic);
}

bool SendIntake::mayResolve(const QString& previousAnswer) const {
    const TurnState& state = m_turn.state();
    const TurnWorkers& workers = m_turn.workers();
    const QString& text = state.text;
    // The resolver is kept away from messages it could distort: one with an attachment, one a rule
    // has already rewritten, a confirmation or small talk, a reply to a question the last answer
    // ended with, or a request complete by itself. Without an earlier user message there is
    // nothing to refer to.
    return !state.hasAttachment() && text == state.typedText && workers.needsContext(text) &&
           !IntakePredicates::isConfirmation(text) && !IntakePredicates::isSmallTalk(text) &&
           !TextFold::trimmedWhitespace(previousAnswer).endsWith(u'?') && !workers.isTaskListQuestion(text) &&
           !workers.isCompleteRequest(text) && TurnSelection::lastUserText(m_turn.chat().messages());
}

QCoro::Task<> SendIntake::resolve() {
    TurnState& state = m_turn.state();
    // The new message is not appended yet, so the last user text found here is the question before
    // it.
    const QList<ChatMessage> messages = m_turn.chat().messages();
    const QString previousAnswer = TurnSelection::lastSettledAnswer(messages).value_or(QString());
    if (!mayResolve(previousAnswer))
        co_return;
    const QString previousQuestion = TurnSelection::lastUserText(messages).value_or(QString());
    const TurnWorkers::Resolver resolver = m_turn.workers().resolve;
    const std::optional<QString> rewrite =
        co_await resolver(state.text, previousQuestion, previousAnswer, m_turn.chat().lang());
    if (!rewrite)
        co_return;
    // After the wait just the turn's own state is written; run checks the conversation before it
    // touches the chat.
    state.text = *rewrite;
    state.understoodLine = u"Verstanden als: "_s + *rewrite;
}

// The first attached table becomes the current one; without one the earlier table stays.
void SendIntake::takeTable() {
    for (const ChatAttachment& attachment : m_turn.state().turnAttachments) {
        if (attachment.table) {
            TableStore::shared().setCurrent(attachment.table);
            TableStore::shared().setName(attachment.name);
            return;
        }
    }
}

void SendIntake::appendMessages() {
    TurnState& state = m_turn.state();
    ChatModel& chat = m_turn.chat();
    ChatMessage question(true, state.typedText);
    for (const ChatAttachment& attachment : state.turnAttachments)
        question.attachments.append(AttachmentLabel{attachment.name, attachment.icon()});

    takeTable();
    state.attachmentText = TurnSelection::attachmentText(state.turnAttachments, state.text);
    state.longText = TurnSelection::fullTexts(state.turnAttachments);
    // New files start without the earlier file session; when nothing is attached, file mode and
    // session stay as they were.
    if (state.hasAttachment()) {
        chat.setFileAtts(state.turnAttachments);
        chat.setFileMode(true);
        chat.setFileSession(nullptr);
    }

    // The starting value, which RouterBranch::close replaces once the router has settled a kind.
    state.routedArt = Art::antwort;
    ChatMessage working(false, QString());
    working.working = true;
    state.workingID = working.id();
    QList<ChatMessage> messages = chat.messages();
    messages.append(question);
    messages.append(working);
    chat.setMessages(messages);
}
