/*
 * Turns a message into a finished document or table and reports it as an ending of the turn. The
 * detector settles what is asked through requestOf and hands back a job; when that job runs,
 * source and table choose the material, DocumentMaker does the work, and made or failed shapes the
 * ending. Nothing is kept between calls: what a run needs travels in its copies of the input and
 * the request.
 */
#include "pipeline/DocumentStep.h"

#include "documents/TableRequest.h"
#include "engine/ModelErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace DocumentStep {

namespace {

// Attachments without a table are skipped, so a photo followed by two spreadsheets yields the
// first spreadsheet's table.
std::optional<CSVTable> firstTable(const QList<ChatAttachment>& attachments) {
    for (const ChatAttachment& attachment : attachments) {
        if (attachment.table)
            return attachment.table;
    }
    return std::nullopt;
}

QString joinedTexts(const QList<ChatAttachment>& attachments) {
    QStringList texts;
    for (const ChatAttachment& attachment : attachments)
        texts.append(attachment.text);
    return texts.join(u"\n\n"_s);
}

StepEnding made(const DocumentMaker::Result& result) {
    return StepEnding{.text = result.preview,
                      .chips = QStringList{result.log},
                      .files = result.files,
                      .table = result.table};
}

// The chips are an empty list, not an unset value: for unset chips KeywordChain::end would show
// the turn's log entries instead.
StepEnding failed(const QString& description) {
    return StepEnding{.text = Lang::t(u"Das ließ sich leider nicht erstellen"_s, u"Sorry, that could not be created"_s,
                                      u"Det gick tyvärr inte att skapa"_s) +
                              u" ("_s + description + u")."_s,
                      .chips = QStringList(),
                      .failed = true};
}

}

std::optional<QString> source(const ChainInput& input) {
    if (!input.attachmentText.isEmpty())
        return input.attachmentText;
    const QString fileTexts = joinedTexts(input.fileAttachments);
    if (!fileTexts.isEmpty())
        return fileTexts;
    if (DocumentMaker::refersToPrevious(input.text))
        return input.previousAnswer;
    return std::nullopt;
}

// A table attached to this turn hides those of the file mode, even when both exist.
std::optional<CSVTable> table(const ChainInput& input) {
    const std::optional<CSVTable> attached = firstTable(input.turnAttachments);
    return attached ? attached : firstTable(input.fileAttachments);
}

// Both parameters are taken by value because the coroutine may outlive its caller's variables
// while it waits for the maker.
QCoro::Task<StepOutcome> run(ChainInput input, DocumentMaker::Request request) {
    try {
        auto making = DocumentMaker::handle(request, input.text, source(input), table(input), input.context, input.lang);
        const DocumentMaker::Result result = co_await making;
        co_return made(result);
    } catch (const std::exception& error) {
        // An exception from the maker ends the turn with a readable reason instead of leaving the
        // coroutine.
        co_return failed(ModelErrors::clause(error));
    }
}

bool isRequest(const QString& text) {
    return DocumentMaker::detect(text).has_value();
}

std::optional<DocumentMaker::Request> requestOf(const ChainInput& input) {
    // Sorting, grouping, filtering or exporting an attached table is done on all its rows,
    // also when the message names no file to make or asks for a PDF or a Word file of it.
    if (const std::optional<CSVTable> attached = table(input); attached && TableRequest::asksOfTable(input.text, *attached))
        return DocumentMaker::Request::table(TableRequest::asksForWord(input.text) ? ExportFormat::word : ExportFormat::csv);
    // Reached when there is no table or the message asks nothing of it; an empty result makes the
    // detector pass the message on.
    return DocumentMaker::detect(input.text);
}

TurnWorkers::Detector detector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<DocumentMaker::Request> request = requestOf(input);
        if (!request)
            return std::nullopt;
        // The input is copied into the job, since the reference is only good during detection and
        // the job is started later.
        return [input, request = *request](TurnWorkers::ShowStatus) { return run(input, request); };
    };
}

}
