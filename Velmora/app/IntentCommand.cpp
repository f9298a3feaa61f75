#include "app/IntentCommand.h"

#include "app/VelmoraIntentRunner.h"
#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoadError.h"
#include "documents/ChatAttachment.h"
#include "documents/FileReadError.h"
#include "platform/store/DataFolder.h"
#include "platform/text/TextFold.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { succeeded = 0, failed = 1, wrongUse = 2 };

const QStringList intents{u"ask"_s, u"summarize"_s, u"translate"_s};
const QStringList appOptions{u"--help"_s, u"-h"_s,        u"-?"_s,       u"--help-all"_s,
                             u"--version"_s, u"-v"_s,     u"--quit-after-start"_s};

const QString usage = u"Usage: velmora [velmora:URL]\n"
                      u"       velmora ask \"QUESTION\"\n"
                      u"       velmora summarize [FILE|-]\n"
                      u"       velmora translate [--to LANGUAGE] [FILE|-]\n"
                      u"       velmora --summarize FILE… | --translate FILE… | --send FILE…|-\n"
                      u"       velmora --help | --version"_s;

struct Request {
    QString intent;
    QString text;
    QString target = u"Englisch"_s;
};

// Input that cannot be used, with the reason for the user.
struct Refusal {
    QString message;
};

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int refuse(const QString& message) {
    print(stderr, u"velmora: "_s + message);
    return wrongUse;
}

// At most the attachment cap of standard input; more is refused, not read.
std::optional<QByteArray> readStandardInput() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    while (bytes.size() <= AttachmentLimits::maxFileBytes) {
        const QByteArray chunk = input.read(std::min<qint64>(1 << 20, AttachmentLimits::maxFileBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

// Control characters other than line breaks and tabs: no text a person wrote.
bool looksBinary(const QString& text) {
    const qsizetype controls = std::count_if(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t' && u != u'\f') || (u >= 0x7f && u < 0xa0);
    });
    return text.contains(QChar(0)) || controls * 100 > text.size();
}

// The text the model is given of a file: what the attachment loader reads of it, the
// whole of a long document.
QCoro::Task<std::variant<QString, Refusal>> fileText(QString path, QString shownName) {
    try {
        const ChatAttachment attachment = co_await ChatAttachment::load(QUrl::fromLocalFile(path));
        const QString text = attachment.fullText.value_or(attachment.text);
        if (attachment.kind == ChatAttachment::Kind::text && looksBinary(text))
            co_return Refusal{shownName + u" is no text, PDF, Word, OpenDocument or RTF file"_s};
        co_return text;
    } catch (const AttachmentLoadError& error) {
        co_return Refusal{error.errorDescription()};
    } catch (const FileReadError& error) {
        co_return Refusal{u"cannot read "_s + shownName + u" ("_s + error.reason() + u")"_s};
    }
}

// Standard input goes through the loader as well, in a private file named after its kind.
QCoro::Task<std::variant<QString, Refusal>> standardInputText() {
    const std::optional<QByteArray> bytes = readStandardInput();
    if (!bytes)
        co_return Refusal{u"cannot read standard input"_s};
    if (bytes->size() > AttachmentLimits::maxFileBytes)
        co_return Refusal{u"standard input is too large to read (more than %1 MB)"_s.arg(AttachmentLimits::maxFileBytes / (1024 * 1024))};
    QTemporaryDir folder(DataFolder::temporaryPath() + u"/stdin-XXXXXX"_s);
    const QString suffix = QMimeDatabase().mimeTypeForData(*bytes).preferredSuffix();
    QFile file(folder.filePath(u"input."_s + (suffix.isEmpty() ? u"txt"_s : suffix)));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        co_return Refusal{u"cannot keep standard input in "_s + DataFolder::temporaryPath()};
    file.close();
    co_return co_await fileText(file.fileName(), u"standard input"_s);
}

QCoro::Task<std::variant<QString, Refusal>> inputText(QString path) {
    if (path.isEmpty() || path == u"-"_s)
        co_return co_await standardInputText();
    co_return co_await fileText(path, path);
}

// Reads the arguments after the intent's name and its input.
std::variant<Request, Refusal> parse(const QStringList& arguments) {
    Request request{.intent = arguments.value(1)};
    QStringList rest = arguments.mid(2);
    if (request.intent == u"ask"_s) {
        request.text = rest.join(u' ');
        return request;
    }
    if (request.intent == u"translate"_s && rest.value(0) == u"--to"_s) {
        if (rest.size() < 2)
            return Refusal{u"--to needs a language, for example --to Schwedisch"_s};
        request.target = rest.at(1);
        rest = rest.mid(2);
    }
    if (rest.size() > 1 || (rest.size() == 1 && rest.first().startsWith(u'-') && rest.first() != u"-"_s))
        return Refusal{request.intent + u" takes one file, or - for standard input"_s};
    std::variant<QString, Refusal> input = QCoro::waitFor(inputText(rest.value(0)));
    if (auto* refusal = std::get_if<Refusal>(&input))
        return *refusal;
    request.text = std::get<QString>(input);
    return request;
}

QCoro::Task<IntentResult> perform(Request request) {
    if (request.intent == u"ask"_s)
        co_return co_await VelmoraIntentRunner::ask(request.text);
    if (request.intent == u"summarize"_s)
        co_return co_await VelmoraIntentRunner::summarize(request.text);
    co_return co_await VelmoraIntentRunner::translate(request.text, request.target);
}

// A failure says what failed and, where the model said why, its reason.
QString failureText(const IntentResult& result) {
    if (!result.error || result.error->isEmpty())
        return result.text;
    return result.text + u" ("_s + *result.error + u")"_s;
}

bool isVelmoraUrl(const QString& argument) {
    return QUrl(argument).scheme() == u"velmora"_s;
}

}

namespace IntentCommand {

bool isIntent(const QStringList& arguments) {
    return intents.contains(arguments.value(1));
}

std::optional<QString> unknownWords(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-')) {
            if (!appOptions.contains(argument))
                return u"unknown option “"_s + argument + u"”"_s;
        } else if (!isVelmoraUrl(argument)) {
            return u"unknown command “"_s + argument + u"”"_s;
        }
    }
    return std::nullopt;
}

int refuseWithUsage(const QString& message) {
    print(stderr, u"velmora: "_s + message + u'\n' + usage);
    return wrongUse;
}

int run(const QStringList& arguments) {
    const std::variant<Request, Refusal> parsed = parse(arguments);
    if (const auto* refusal = std::get_if<Refusal>(&parsed))
        return refuse(refusal->message);
    const Request& request = std::get<Request>(parsed);
    if (TextFold::trimmedWhitespace(request.text).isEmpty())
        return refuse(request.intent == u"ask"_s ? u"ask needs a question"_s : request.intent + u": the text is empty"_s);

    // The turn runs as in the window: questions that need no model get their answer, and the
    // model is loaded only when the turn asks it.
    const IntentResult result = QCoro::waitFor(perform(request));
    if (result.failed) {
        print(stderr, failureText(result));
        return failed;
    }
    print(stdout, result.text);
    return succeeded;
}

}
