/*
 * Provides the inbox step and the mail writing step as detectors whose jobs end the turn. Reading
 * decides for itself whether the message asks for the inbox, first from the asking clause and then
 * from the whole text. Writing takes any input it is given and leaves that decision to the gate in
 * front of it. Both jobs set their own chips, so the turn's log entries are not shown in their
 * place.
 */
#include "pipeline/MailSteps.h"

#include "documents/DocumentMaker.h"
#include "engine/ClauseReader.h"
#include "engine/ModelErrors.h"
#include "platform/lm/GenerationError.h"
#include "tools/personal/MailReader.h"
#include "tools/personal/MailWriter.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString draftChip = u"Erstellt: Mail-Entwurf"_s;
const QString inboxChip = u"Mail: Posteingang"_s;

QCoro::Task<StepOutcome> readMail(MailReader::Request request, ChainInput input) {
    auto answering = MailReader::answer(request.kind, request.summarize, input.text, input.lang, input.context,
                                        input.log);
    const QString answer = co_await answering;
    // Answering a mail produces a draft, so it gets the same chip as a newly written mail; the
    // other kinds only look at the inbox.
    const QString chip = request.kind.which == MailReader::Kind::Case::reply ? draftChip : inboxChip;
    co_return StepEnding{.text = answer, .chips = QStringList{chip}, .archive = false};
}

QString failure(const GenerationError& error) {
    return Lang::t(u"Die Mail ließ sich leider nicht schreiben"_s, u"Sorry, the email could not be written"_s,
                   u"Mejlet kunde tyvärr inte skrivas"_s) +
           u" ("_s + ModelErrors::clause(error) + u")."_s;
}

QCoro::Task<StepOutcome> writeMail(ChainInput input) {
    try {
        auto writing = MailWriter::write(input.text, MailSteps::writingSource(input), input.context, input.lang);
        const QString mail = co_await writing;
        co_return StepEnding{.text = mail, .chips = QStringList{draftChip}, .archive = true};
    } catch (const GenerationError& error) {
        // The empty chip list keeps the draft chip away, as no draft was made.
        co_return StepEnding{.text = failure(error), .chips = QStringList{}, .archive = true};
    }
}

}

namespace MailSteps {

TurnWorkers::Detector reading() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        // Only a clause that asks opens the mail: not "Don't read my emails", "Did you read my
        // emails?" or "My boss reads my emails. Is that legal?". Its details (a reply's text)
        // are read from the message as the steps read it.
        const std::optional<MailReader::Request> asked = MailReader::request(ClauseReader::askedText(input.text));
        if (!asked)
            return std::nullopt;
        const std::optional<MailReader::Request> whole = MailReader::request(input.text);
        // The whole message may hold details outside the asking clause, so its request is
        // preferred, but only if it has the same kind. If the full text reads as another kind or
        // as none, the clause's own request stands.
        const std::optional<MailReader::Request> request =
            whole && whole->kind.which == asked->kind.which ? whole : asked;
        return [request = *request, input](TurnWorkers::ShowStatus) { return readMail(request, input); };
    };
}

TurnWorkers::Detector writing() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        return [input](TurnWorkers::ShowStatus) { return writeMail(input); };
    };
}

// Attached text wins over a reference to the previous answer. An empty result means there is no
// material beyond the message itself.
std::optional<QString> writingSource(const ChainInput& input) {
    if (!input.attachmentText.isEmpty())
        return input.attachmentText;
    if (DocumentMaker::refersToPrevious(input.text))
        return input.previousAnswer;
    return std::nullopt;
}

}
