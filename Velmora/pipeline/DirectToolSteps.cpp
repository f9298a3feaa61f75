#include "pipeline/DirectToolSteps.h"

#include "engine/AskedText.h"
#include "engine/ClauseReader.h"
#include "engine/RequestReading.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/ActionsTool.h"
#include "tools/personal/ContactsTool.h"
#include "tools/personal/MusicTool.h"
#include "tools/personal/PhotosTool.h"
#include "tools/personal/PointedMessage.h"

using namespace Qt::Literals::StringLiterals;

namespace DirectToolSteps {

namespace {

// The log is held until the tool, which writes to it, is done.
QCoro::Task<StepOutcome> answerWith(QCoro::Task<QString> work, [[maybe_unused]] std::shared_ptr<ResearchLog> log,
                                    std::optional<ChatModel::Topic> topic) {
    const QString text = co_await std::move(work);
    co_return StepAnswer{.text = text, .topic = topic};
}

// The step takes the message when `find` sees a request in it; `answer` runs the tool on it.
template <typename Found, typename Answer>
TurnWorkers::Detector stepFor(std::optional<Found> (*find)(const QString&), Answer answer) {
    return [find, answer](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<Found> found = find(input.text);
        if (!found)
            return std::nullopt;
        return [found = *found, input, answer](TurnWorkers::ShowStatus) { return answer(found, input); };
    };
}

// A call, text or contact question must stand in what the message asks, not in what it
// quotes, hands over or tells about ("I promised to text Anna …"); the tool still reads
// its name and content from the whole message.
template <typename Found>
std::optional<Found> asked(std::optional<Found> (*find)(const QString&), const QString& text) {
    if (!find(RequestReading::shortRequest(text)))
        return std::nullopt;
    return find(text);
}

template <typename Found, typename Answer>
TurnWorkers::Detector askedStepFor(std::optional<Found> (*find)(const QString&), Answer answer) {
    return [find, answer](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<Found> found = asked(find, input.text);
        if (!found)
            return std::nullopt;
        return [found = *found, input, answer](TurnWorkers::ShowStatus) { return answer(found, input); };
    };
}

// A span without photos still leaves the topic, so "und gestern?" asks for photos again.
QCoro::Task<StepOutcome> showPhotos(QString text, std::shared_ptr<ResearchLog> log) {
    auto showing = PhotosTool::show(text, log);
    const PhotosTool::Shown shown = co_await showing;
    co_return StepAnswer{.text = shown.text, .topic = ChatModel::PhotosTopic{}, .photoIDs = shown.ids};
}

// The message before the last place it says `phrase`: what a pronoun there points back to.
QString textBefore(const QString& message, const QString& phrase) {
    const Regex word(u"(?i)\\b"_s + Regex::escape(phrase.trimmed()) + u"\\b"_s);
    const std::vector<RegexMatch> found = word.allMatches(message);
    return found.empty() ? QString() : message.left(found.back().start);
}

QCoro::Task<std::optional<ContactsTool::Person>> personOf(const QString& phrase, const ChainInput& input,
                                                          const QString& clause) {
    auto finding = ContactsTool::person(phrase, textBefore(input.message, phrase), clause);
    const std::optional<ContactsTool::Person> found = co_await finding;
    co_return found;
}

// "Ruf „Anna“ an": quotation marks around the whole name asked for still ask to call that
// person; a quoted command ("Er sagt immer „Ruf Anna an“") asks nothing.
std::optional<QString> quotedCallee(const QString& text) {
    static const Regex quoteMarks(u"[„“”\"«»‚‘’]"_s);
    const std::optional<RequestReading::Span> quote = AskedText::quotedSpan(text, 0, text.size());
    if (!quote)
        return std::nullopt;
    const QString quoted = TextFold::trimmedWhitespace(quoteMarks.replaceAll(text.mid(quote->start, quote->length), QString()));
    const std::optional<QString> callee = ContactsTool::callTarget(RequestReading::shortRequest(quoteMarks.replaceAll(text, u" "_s)));
    return callee && TextFold::lower(*callee) == TextFold::lower(quoted) ? callee : std::nullopt;
}

// A pronoun that points back to no one asks nothing of the step.
QCoro::Task<StepOutcome> callPerson(QString phrase, ChainInput input) {
    auto finding = personOf(phrase, input, QString());
    const std::optional<ContactsTool::Person> found = co_await finding;
    if (!found)
        co_return StepPassed{};
    auto calling = ContactsTool::call(found->name, *input.log);
    const QString text = co_await calling;
    co_return StepAnswer{.text = text, .topic = ChatModel::ContactTopic{found->name}};
}

QCoro::Task<StepOutcome> messagePerson(ContactsTool::MessageTarget target, ChainInput input) {
    auto finding = personOf(target.name, input, QString());
    const std::optional<ContactsTool::Person> found = co_await finding;
    if (!found || (target.mustBeContact && !found->known))
        co_return StepPassed{};
    auto writing = ContactsTool::message(found->name, target.content, input.lang, *input.log);
    const QString text = co_await writing;
    co_return StepAnswer{.text = text};
}

// "Treffen Samstag …⏎⏎Schick das an Anna": the words are the note the command points back to.
// With nothing of the user's own before it, the model answers.
QCoro::Task<StepOutcome> messagePointedText(PointedMessage::Request request, ChainInput input) {
    const std::optional<PointedMessage::Request> written = PointedMessage::request(input.message);
    const std::optional<QString> words =
        written ? PointedMessage::pointedText(input.message, written->start) : std::nullopt;
    if (!words)
        co_return StepPassed{};
    auto sending = messagePerson(ContactsTool::MessageTarget{request.person, *words}, input);
    const StepOutcome outcome = co_await sending;
    co_return outcome;
}

// A question names a person by a contact's name or by a name typed with a capital: in "Vad ger
// man en kollega som har allt?" no one is asked about.
QCoro::Task<StepOutcome> answerAbout(ContactsTool::Question question, ChainInput input) {
    auto finding = personOf(question.name, input, input.text);
    const std::optional<ContactsTool::Person> found = co_await finding;
    if (!found || (!found->known && !input.message.contains(found->name)))
        co_return StepPassed{};
    auto answering = ContactsTool::answer(question.ask, found->name, *input.log);
    const QString text = co_await answering;
    co_return StepAnswer{.text = text, .topic = ChatModel::ContactTopic{found->name}};
}

}

TurnWorkers::Detector shortcut() {
    return stepFor(ActionsTool::shortcutName, [](const QString& name, const ChainInput& input) {
        return answerWith(ActionsTool::runShortcut(name, *input.log), input.log, std::nullopt);
    });
}

TurnWorkers::Detector music() {
    return stepFor(MusicTool::command, [](const MusicTool::Command& command, const ChainInput& input) {
        return answerWith(MusicTool::run(command, *input.log), input.log, std::nullopt);
    });
}

TurnWorkers::Detector call() {
    const TurnWorkers::Detector unquoted = askedStepFor(ContactsTool::callTarget, [](const QString& phrase, const ChainInput& input) {
        return callPerson(phrase, input);
    });
    return [unquoted](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (const std::optional<QString> name = quotedCallee(input.text))
            return [name = *name, input](TurnWorkers::ShowStatus) { return callPerson(name, input); };
        return unquoted(input);
    };
}

// A text message leaves no topic: a short follow-up is not about its addressee.
TurnWorkers::Detector message() {
    const TurnWorkers::Detector named =
        askedStepFor(ContactsTool::messageTarget, [](const ContactsTool::MessageTarget& target, const ChainInput& input) {
            return messagePerson(target, input);
        });
    return [named](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (const std::optional<PointedMessage::Request> pointed = asked(PointedMessage::request, input.text))
            return [request = *pointed, input](TurnWorkers::ShowStatus) { return messagePointedText(request, input); };
        return named(input);
    };
}

TurnWorkers::Detector photos() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (!PhotosTool::asksForPhotos(input.text))
            return std::nullopt;
        return [input](TurnWorkers::ShowStatus) { return showPhotos(input.text, input.log); };
    };
}

// Beside a clause that asks, a contact named in a statement is what the message tells, not asks:
// "Alice's birthday is next Tuesday. What's a thoughtful gift for a coworker?"
TurnWorkers::Detector contacts() {
    const TurnWorkers::Detector question =
        askedStepFor(ContactsTool::question, [](const ContactsTool::Question& found, const ChainInput& input) {
            return answerAbout(found, input);
        });
    return [question](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const QString asked = ClauseReader::askedText(input.message);
        if (!asked.isEmpty() && !ContactsTool::question(asked))
            return std::nullopt;
        return question(input);
    };
}

bool namesShortcut(const QString& text) {
    return ActionsTool::shortcutName(text).has_value();
}

bool namesMessageTarget(const QString& text) {
    return asked(ContactsTool::messageTarget, text).has_value();
}

QCoro::Task<std::optional<ChatAttachment>> latestPhoto() {
    auto writing = PhotosTool::latestPhotoFile();
    const std::optional<QUrl> file = co_await writing;
    if (!file)
        co_return std::nullopt;
    try {
        auto loading = ChatAttachment::load(*file);
        ChatAttachment photo = co_await loading;
        co_return photo;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}
