#include "app/IntentCommand.h"

#include "app/VelmoraIntentRunner.h"
#include "platform/lm/SystemLanguageModel.h"
#include "platform/text/TextFold.h"

#include <QFile>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { succeeded = 0, failed = 1, wrongUse = 2 };

const QStringList intents{u"ask"_s, u"summarize"_s, u"translate"_s};

struct Request {
    QString intent;
    QString text;
    QString target = u"Englisch"_s;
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

// The file's text, or standard input for "-" or no file at all.
std::optional<QString> readInput(const QString& path) {
    const bool standardInput = path.isEmpty() || path == u"-"_s;
    QFile file(standardInput ? QString() : path);
    if (!(standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly)))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// Reads the arguments after the intent's name; none when they do not fit it.
std::optional<Request> parse(const QStringList& arguments, QString& problem) {
    Request request{.intent = arguments.value(1)};
    QStringList rest = arguments.mid(2);
    if (request.intent == u"ask"_s) {
        request.text = rest.join(u' ');
        return request;
    }
    if (request.intent == u"translate"_s && rest.value(0) == u"--to"_s) {
        if (rest.size() < 2) {
            problem = u"--to needs a language, for example --to Schwedisch"_s;
            return std::nullopt;
        }
        request.target = rest.at(1);
        rest = rest.mid(2);
    }
    if (rest.size() > 1) {
        problem = request.intent + u" takes one file, or - for standard input"_s;
        return std::nullopt;
    }
    const std::optional<QString> input = readInput(rest.value(0));
    if (!input) {
        problem = u"cannot read "_s + rest.value(0);
        return std::nullopt;
    }
    request.text = *input;
    return request;
}

QString unavailable(const ModelAvailability& availability) {
    QString reason = availability.reason();
    if (!availability.detail.isEmpty())
        reason += u": "_s + availability.detail;
    return VelmoraIntentRunner::modelUnavailable() + u" ("_s + reason + u")"_s;
}

QCoro::Task<IntentResult> perform(Request request) {
    if (request.intent == u"ask"_s)
        co_return co_await VelmoraIntentRunner::ask(request.text);
    if (request.intent == u"summarize"_s)
        co_return co_await VelmoraIntentRunner::summarize(request.text);
    co_return co_await VelmoraIntentRunner::translate(request.text, request.target);
}

}

namespace IntentCommand {

bool isIntent(const QStringList& arguments) {
    return intents.contains(arguments.value(1));
}

int run(const QStringList& arguments) {
    QString problem;
    const std::optional<Request> request = parse(arguments, problem);
    if (!request)
        return refuse(problem);
    if (TextFold::trimmedWhitespace(request->text).isEmpty())
        return refuse(request->intent == u"ask"_s ? u"ask needs a question"_s : request->intent + u": the text is empty"_s);

    const ModelAvailability availability = QCoro::waitFor(SystemLanguageModel::defaultModel().prepare());
    if (!availability.isAvailable()) {
        print(stderr, unavailable(availability));
        return failed;
    }
    const IntentResult result = QCoro::waitFor(perform(*request));
    print(result.failed ? stderr : stdout, result.text);
    return result.failed ? failed : succeeded;
}

}
