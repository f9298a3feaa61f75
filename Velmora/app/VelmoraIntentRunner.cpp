/*
 * Answers a question, a summary or a translation request as an IntentResult: a text, a failure
 * flag and, where known, the error behind it. A question goes through a ChatModel that lives only
 * as long as the call, and its newest reply is then turned into plain text. Summary and
 * translation share one job runner, which turns an exception or a blank answer into a general
 * failure text.
 */
#include "app/VelmoraIntentRunner.h"

#include "engine/ChatModel.h"
#include "engine/ChatTasks.h"
#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "engine/ModelErrors.h"
#include "memory/ContextStore.h"
#include "tools/personal/ContactsTool.h"
#include "tools/personal/PhotosTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Used when the chat left no reply text: with an error this is a failure, without one a normal
// result that says there is no answer.
IntentResult fallback(const std::optional<QString>& error) {
    if (error)
        return {VelmoraIntentRunner::modelUnavailable(), true, error};
    return {Lang::t(u"Darauf habe ich keine Antwort."_s, u"I don't have an answer to that."_s,
                    u"Jag har inget svar på det."_s),
            false};
}

QString didNotWork() {
    return Lang::t(u"Das hat nicht geklappt."_s, u"That didn't work."_s, u"Det fungerade inte."_s);
}

// The window offers a button per number that starts the call; here the user dials.
QString withNumbersToDial(const QString& answer) {
    // The prompt is matched as a prefix and cut off by its length, so the links after it stay as
    // they are.
    const QString prompt = ContactsTool::callPrompt();
    if (!answer.startsWith(prompt))
        return answer;
    // Counts link targets: two "](tel:" give the plural sentence, one or none the singular.
    const bool several = answer.count(u"](tel:"_s) > 1;
    const QString numbers = several ? Lang::t(u"Anrufen kann ich von hier aus nicht. Die Nummern zum Wählen:"_s,
                                              u"I can't place a call from here. The numbers to dial:"_s,
                                              u"Jag kan inte ringa härifrån. Numren att slå:"_s)
                                    : Lang::t(u"Anrufen kann ich von hier aus nicht. Die Nummer zum Wählen:"_s,
                                              u"I can't place a call from here. The number to dial:"_s,
                                              u"Jag kan inte ringa härifrån. Numret att slå:"_s);
    return numbers + answer.mid(prompt.size());
}

// The parameters are values, so the coroutine keeps its own copies while it is suspended. A blank
// answer leaves `error` empty but still counts as failed.
QCoro::Task<IntentResult> runJob(Art art, QString text, QString language, Lang reply) {
    std::optional<QString> error;
    try {
        auto job = ChatTasks::run(art, text, language, reply);
        const QString answer = co_await std::move(job);
        if (!answer.trimmed().isEmpty())
            co_return IntentResult{answer, false};
    } catch (const std::exception& failure) {
        error = ModelErrors::description(failure);
    }
    co_return IntentResult{didNotWork(), true, error};
}
}

namespace VelmoraIntentRunner {

QCoro::Task<IntentResult> ask(QString question) {
    ChatModel chat;
    chat.setSuppressAutoUpdate(true);
    chat.setInput(question);
    co_await chat.send();
    const QList<ChatMessage>& messages = chat.messages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->isUser())
            continue;
        // Only the newest reply counts: an empty one leads to the fallback, not to an older
        // message.
        if (message->text.isEmpty())
            break;
        // The numbers must be handled first, as they are recognised by the link marks that
        // cleanAnswer takes out.
        QString answer = cleanAnswer(withNumbersToDial(message->text));
        // The window shows photos as a grid under the answer; here they are named.
        if (!message->photoIDs.isEmpty()) {
            auto listing = PhotosTool::listing(message->photoIDs);
            answer += u'\n' + co_await listing;
        }
        const bool failed = chat.error().has_value() || message->failed;
        // A failure already says what went wrong.
        const QString archiveError = failed ? QString() : ContextStore::archiveError();
        co_return IntentResult{answer, failed, chat.error(),
                               archiveError.isEmpty() ? std::nullopt : std::optional<QString>(archiveError)};
    }
    co_return fallback(chat.error());
}

QCoro::Task<IntentResult> summarize(QString text) {
    // The detected language serves both as the job's language and as the reply's; a translation
    // replies with the interface language instead.
    const Lang lang = Lang::detect(text, Lang::ui());
    auto job = runJob(Art::zusammenfassen, text, lang.name(), lang);
    co_return co_await std::move(job);
}

QCoro::Task<IntentResult> translate(QString text, QString target) {
    auto job = runJob(Art::uebersetzen, text, target, Lang::ui());
    co_return co_await std::move(job);
}

QString modelUnavailable() {
    return Lang::t(u"Das lokale Modell ist gerade nicht verfügbar."_s, u"The local model isn't available right now."_s,
                   u"Den lokala modellen är inte tillgänglig just nu."_s);
}

QString cleanAnswer(const QString& answer) {
    // Unescaping comes last, so asterisks it brings out are not removed as bold marks.
    return MarkdownText::unescaped(MarkdownText::withoutLinks(answer).remove(u"**"_s));
}

}
