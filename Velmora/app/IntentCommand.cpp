/*
 * Turns the program's arguments into one intent's answer and an exit code. run() has parse() build
 * a Request, which for summarize and translate already includes reading the file or standard
 * input, so unusable input comes back as a Refusal before perform() starts the turn. Files and
 * standard input meet in fileText(), the one place that calls the attachment loader. Answers and
 * help go to stdout and messages to LibraryLog::terminalStream(), so a pipe receives the answer
 * alone.
 */
#include "app/IntentCommand.h"

#include "app/CommandLineText.h"
#include "app/LibraryLog.h"
#include "app/StandardInput.h"
#include "app/VelmoraIntentRunner.h"
#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoadError.h"
#include "documents/ChatAttachment.h"
#include "documents/DocumentReader.h"
#include "engine/Lang.h"
#include "pipeline/DocumentStep.h"
#include "platform/store/DataFolder.h"
#include "platform/text/TextFold.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { succeeded = 0, failed = 1, wrongUse = 2 };

// Matched exactly against the first argument. A new intent needs its branch in perform() too,
// which takes whatever is neither ask nor summarize for a translation.
const QStringList intents{u"ask"_s, u"summarize"_s, u"translate"_s};
const QStringList appOptions{u"--help"_s, u"-h"_s,        u"-?"_s,       u"--help-all"_s,
                             u"--version"_s, u"-v"_s,     u"--quit-after-start"_s};

// Looked for only directly after the intent: `ask -h` prints the help, while `ask what is -h` is a
// question.
const QStringList helpOptions{u"--help"_s, u"-h"_s, u"-?"_s};

struct Request {
    QString intent;
    QString text;
    // Stays in force when translate is given no --to.
    QString target = u"Englisch"_s;
};

// Input that cannot be used, with the reason for the user.
struct Refusal {
    QString message;
    // Set for an unknown option, where run() prints the usage below the message.
    bool withUsage = false;
};

// Writes UTF-8 whatever the locale, by length rather than up to a null character, and flushes at
// once so that lines on stdout and standard error keep the order of the calls.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

using RefusalText = QString (*)(const AttachmentLoadError&);

// The text the model is given of a file: what the attachment loader reads of it, the
// whole of a long document. `refusalText` says why the loader refused it.
QCoro::Task<std::variant<QString, Refusal>> fileText(QString path, RefusalText refusalText) {
    // The loader reports a refusal by throwing; here it becomes a value, so callers check the
    // variant instead of catching.
    try {
        const ChatAttachment attachment = co_await ChatAttachment::load(QUrl::fromLocalFile(path));
        co_return attachment.fullText.value_or(attachment.text);
    } catch (const AttachmentLoadError& error) {
        co_return Refusal{refusalText(error)};
    }
}

// The file name extension that makes the loader read these bytes as what they are.
QString standardInputSuffix(const QByteArray& bytes) {
    // The reader's own look at the content comes first, the MIME database's guess second. The
    // result may be empty, which the caller must handle.
    return DocumentReader::contentExtension(bytes).value_or(QMimeDatabase().mimeTypeForData(bytes).preferredSuffix());
}

// Standard input goes through the loader as well, in a private file named after its kind.
QCoro::Task<std::variant<QString, Refusal>> standardInputText() {
    QFile input;
    // A stream that does not open is treated like one that breaks off while being read.
    const StandardInput::Read read = StandardInput::open(input) ? StandardInput::readAll(input, AttachmentLimits::maxFileBytes)
                                                                : StandardInput::Read{.failed = true};
    if (read.failed || read.tooLarge) {
        const auto problem = read.failed ? AttachmentLoadError::Case::unreadable : AttachmentLoadError::Case::tooLarge;
        co_return Refusal{CommandLineText::refusedStandardInput(AttachmentLoadError(problem, {}))};
    }
    // Belongs to this coroutine's frame, so the folder and the copy in it last until the awaited
    // load below is done and are then removed.
    QTemporaryDir folder(DataFolder::temporaryPath() + u"/stdin-XXXXXX"_s);
    const QString suffix = standardInputSuffix(read.bytes);
    // Bytes recognised as a PDF land in stdin.pdf; those without a known suffix in stdin.txt.
    QFile file(folder.filePath(u"stdin."_s + (suffix.isEmpty() ? u"txt"_s : suffix)));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(read.bytes) != read.bytes.size())
        co_return Refusal{Lang::t(u"Die Standardeingabe lässt sich nicht in "_s + DataFolder::temporaryPath() + u" ablegen."_s,
                                  u"cannot keep standard input in "_s + DataFolder::temporaryPath(),
                                  u"kan inte spara standard in i "_s + DataFolder::temporaryPath())};
    // Brings buffered bytes to disk before the loader opens the file by its path.
    file.close();
    co_return co_await fileText(file.fileName(), &CommandLineText::refusedStandardInput);
}

// No path and "-" both mean standard input; a file really named "-" can be given as ./-.
QCoro::Task<std::variant<QString, Refusal>> inputText(QString path) {
    if (path.isEmpty() || path == u"-"_s)
        co_return co_await standardInputText();
    co_return co_await fileText(path, &CommandLineText::refusedFile);
}

// Reads the arguments after the intent's name and its input.
std::variant<Request, Refusal> parse(const QStringList& arguments) {
    // Index 0 is the program's name. value() gives an empty string where an argument is missing.
    Request request{.intent = arguments.value(1)};
    const QStringList rest = arguments.mid(2);
    // A question is free text, so its words are not checked for options: `ask what does --to do`
    // asks just that. Without words the text stays empty, and run() refuses it.
    if (request.intent == u"ask"_s) {
        request.text = rest.join(u' ');
        return request;
    }
    QStringList operands;
    // Counted by index because --to takes the following word along. In `translate --to Schwedisch
    // brief.txt` index 0 consumes index 1, and index 2 becomes the operand.
    for (qsizetype index = 0; index < rest.size(); ++index) {
        const QString& word = rest.at(index);
        if (request.intent == u"translate"_s && word == u"--to"_s) {
            if (index + 1 == rest.size())
                return Refusal{Lang::t(u"--to braucht eine Sprache, etwa --to Schwedisch."_s,
                                       u"--to needs a language, for example --to Schwedisch"_s,
                                       u"--to behöver ett språk, till exempel --to Schwedisch"_s)};
            // Taken as it stands, even with a leading dash; a repeated --to replaces the earlier
            // language.
            request.target = rest.at(++index);
        } else if (word.startsWith(u'-') && word != u"-"_s) {
            return Refusal{CommandLineText::unknownOption(word), true};
        } else {
            operands.append(word);
        }
    }
    // Checked before any input is read, so a surplus file is reported without waiting for standard
    // input.
    if (operands.size() > 1)
        return Refusal{Lang::t(request.intent + u" nimmt eine Datei, oder - für die Standardeingabe."_s,
                               request.intent + u" takes one file, or - for standard input"_s,
                               request.intent + u" tar en fil, eller - för standard in"_s)};
    // Blocks here while an event loop runs the coroutine. Without an operand the path is empty,
    // which leads to standard input.
    std::variant<QString, Refusal> input = QCoro::waitFor(inputText(operands.value(0)));
    if (auto* refusal = std::get_if<Refusal>(&input))
        return *refusal;
    request.text = std::get<QString>(input);
    return request;
}

// Takes the request by value, so the coroutine has its own copy while it is suspended.
QCoro::Task<IntentResult> perform(Request request) {
    if (request.intent == u"ask"_s)
        co_return co_await VelmoraIntentRunner::ask(request.text);
    if (request.intent == u"summarize"_s)
        co_return co_await VelmoraIntentRunner::summarize(request.text);
    co_return co_await VelmoraIntentRunner::translate(request.text, request.target);
}

// A failure says what failed and, where the model said why, its reason.
QString failureText(const IntentResult& result) {
    // An error that is present but empty adds nothing, which avoids a bare "()" after the text.
    if (!result.error || result.error->isEmpty())
        return result.text;
    return result.text + u" ("_s + *result.error + u")"_s;
}

// The answer stands, but the archive and the memory tool will not know it.
QString notArchivedText(const QString& reason) {
    return Lang::t(u"Die Antwort wurde nicht im Archiv gespeichert. "_s, u"The exchange was not archived. "_s,
                   u"Samtalet sparades inte i arkivet. "_s)
           + reason;
}

// QUrl lowers the scheme's case, so VELMORA: is accepted as well.
bool isVelmoraUrl(const QString& argument) {
    return QUrl(argument).scheme() == u"velmora"_s;
}

}

namespace IntentCommand {

bool isIntent(const QStringList& arguments) {
    return intents.contains(arguments.value(1));
}

// Meant for arguments without an intent, as "ask" itself would be reported as an unknown command.
// The first word that does not fit decides the message.
std::optional<QString> unknownWords(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-')) {
            if (!appOptions.contains(argument))
                return CommandLineText::unknownOption(argument);
        } else if (!isVelmoraUrl(argument)) {
            return CommandLineText::unknownCommand(argument);
        }
    }
    return std::nullopt;
}

bool writesDocuments(const QStringList& arguments) {
    // Joined just as parse() joins the question, so the step judges the same text that the turn
    // will get.
    return arguments.value(1) == u"ask"_s && DocumentStep::isRequest(arguments.mid(2).join(u' '));
}

int refuse(const QString& message) {
    print(LibraryLog::terminalStream(), u"velmora: "_s + message);
    return wrongUse;
}

int refuseWithUsage(const QString& message) {
    print(LibraryLog::terminalStream(), u"velmora: "_s + message + u'\n' + CommandLineText::usage());
    return wrongUse;
}

int showHelp() {
    print(stdout, CommandLineText::help());
    return succeeded;
}

int run(const QStringList& arguments) {
    // Comes before parse(), which would refuse --help as an unknown option or take it as part of a
    // question.
    if (helpOptions.contains(arguments.value(2)))
        return showHelp();
    const std::variant<Request, Refusal> parsed = parse(arguments);
    if (const auto* refusal = std::get_if<Refusal>(&parsed))
        return refusal->withUsage ? refuseWithUsage(refusal->message) : refuse(refusal->message);
    const Request& request = std::get<Request>(parsed);
    // A file or question of nothing but whitespace counts as empty and never reaches the model.
    if (TextFold::trimmedWhitespace(request.text).isEmpty())
        return refuse(request.intent == u"ask"_s
                          ? Lang::t(u"ask braucht eine Frage."_s, u"ask needs a question"_s, u"ask behöver en fråga"_s)
                          : CommandLineText::emptyText(request.intent));

    // The turn runs as in the window: questions that need no model get their answer, and the
    // model is loaded only when the turn asks it.
    const IntentResult result = QCoro::waitFor(perform(request));
    if (result.failed) {
        print(LibraryLog::terminalStream(), failureText(result));
        return failed;
    }
    print(stdout, result.text);
    // The answer is already on stdout; the exit code 1 still lets a script notice that the archive
    // lacks it.
    if (result.notArchived) {
        print(LibraryLog::terminalStream(), u"velmora: "_s + notArchivedText(*result.notArchived));
        return failed;
    }
    return succeeded;
}

}
