#include "app/AppIdentity.h"
#include "app/CommandLineText.h"
#include "app/IntentCommand.h"
#include "app/LibraryLog.h"
#include "app/ServiceCommand.h"
#include "app/SingleInstance.h"
#include "app/StandardInput.h"
#include "app/WindowApp.h"
#include "documents/Drawing.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/process/HeapSettings.h"
#include "platform/process/ModuleLoader.h"
#include "platform/store/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

bool containsAny(const QStringList& arguments, std::initializer_list<QStringView> options) {
    return std::any_of(options.begin(), options.end(), [&](QStringView option) { return arguments.contains(option); });
}

// The version or the help, printed without a display; none when neither is asked for.
std::optional<int> printedVersionOrHelp(const QStringList& arguments) {
    if (containsAny(arguments.mid(1), {u"--version", u"-v"})) {
        std::fputs("Velmora " VELMORA_VERSION "\n", stdout);
        return 0;
    }
    if (containsAny(arguments.mid(1), {u"--help", u"-h", u"-?", u"--help-all"}))
        return IntentCommand::showHelp();
    return std::nullopt;
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The URL the desktop hands over ("velmora %u"): the first argument that is no option.
QString urlArgument(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(u'-'))
            return argument;
    }
    return {};
}

// `--summarize`, `--translate`, `--send`: the request as the line a later start sends, or
// an empty line with the exit code when the arguments are wrong.
struct ServiceLine {
    QString line;
    int failure = 0;
    std::optional<AppInbox::Item> request;
};

ServiceLine serviceLine(const QStringList& arguments) {
    if (!ServiceCommand::isServiceCommand(arguments))
        return {};
    QFile input;
    StandardInput::open(input);
    const ServiceCommand::Parsed parsed = ServiceCommand::parse(arguments, QDir::currentPath(), input);
    if (!parsed.request)
        return {{}, IntentCommand::refuseWithUsage(parsed.error)};
    if (const std::optional<QString> refusal = ServiceCommand::refusal(*parsed.request))
        return {{}, IntentCommand::refuse(*refusal)};
    return {QString::fromUtf8(ServiceCommand::encode(*parsed.request)), 0, parsed.request};
}

// An intent answers in a terminal and needs no display. One that writes a document needs
// fonts, which only a GUI application has: the drawing module makes one that shows nothing.
std::unique_ptr<QCoreApplication> intentApplication(int& argc, char* argv[]) {
    if (!IntentCommand::writesDocuments(argumentsOf(argc, argv)))
        return std::make_unique<QCoreApplication>(argc, argv);
    Drawing* const drawing = Drawing::parts();
    return drawing ? drawing->offscreenApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
}

std::optional<QString> refusedDocument(const std::optional<AppInbox::Item>& request) {
    return request ? QCoro::waitFor(ServiceCommand::textlessDocument(*request)) : std::nullopt;
}

// A later start gives its request to the running app and ends with the exit code. Nothing
// when that app ended before taking it: this start then holds the lock and opens the window.
std::optional<int> handedOver(int& argc, char* argv[], SingleInstance& instance, const ServiceLine& service,
                              const QString& url) {
    QCoreApplication app(argc, argv);
    // A document without text is refused here, as `velmora summarize` refuses it.
    if (const std::optional<QString> refusal = refusedDocument(service.request))
        return IntentCommand::refuse(*refusal);
    const SingleInstance::HandOver outcome = instance.handOver(url);
    if (outcome == SingleInstance::HandOver::taken)
        return 0;
    if (outcome == SingleInstance::HandOver::appEnded)
        return std::nullopt;
    const QString why = CommandLineText::notHandedOver(outcome, instance.socketPath());
    std::fputs((QStringLiteral("velmora: ") + why + u'\n').toLocal8Bit().constData(), LibraryLog::terminalStream());
    return 1;
}

// The window, from its module; a message and 1 when the module or its entry is missing.
int runWindow(int& argc, char* argv[], SingleInstance& instance, const ServiceLine& service, const QString& url) {
    const auto run = ModuleLoader::factory<WindowApp::Entry>(QString::fromLatin1(WindowApp::moduleName),
                                                             WindowApp::entrySymbol);
    if (!run) {
        const QString why = CommandLineText::windowMissing(QString::fromLatin1(WindowApp::moduleName));
        std::fputs((QStringLiteral("velmora: ") + why + u'\n').toLocal8Bit().constData(), LibraryLog::terminalStream());
        return 1;
    }
    // Ends a smoke test or a start-up benchmark; the help does not list it.
    const bool quitAfterStart = service.line.isEmpty() && argumentsOf(argc, argv).contains(u"--quit-after-start");
    return run(argc, argv, instance, url, quitAfterStart);
}

}

int main(int argc, char* argv[]) {
    HeapSettings::reuseMidsizeBlocks();
    StandardInput::fillClosedStandardDescriptors();
    if (IntentCommand::isIntent(argumentsOf(argc, argv))) {
        // The terminal gets the answer and our messages, not what libraries say on the way.
        LibraryLog::routeToSystemLog();
        LanguageModelBackend::answerOneRequest();
        const std::unique_ptr<QCoreApplication> app = intentApplication(argc, argv);
        AppIdentity::apply();
        const int code = IntentCommand::run(QCoreApplication::arguments());
        LanguageModelBackend::stopAll();
        return code;
    }

    // Words the app does not know are refused here, before a display or a running app could
    // take them for a URL. The service forms check their own words.
    if (!ServiceCommand::isServiceCommand(argumentsOf(argc, argv))) {
        if (const std::optional<QString> problem = IntentCommand::unknownWords(argumentsOf(argc, argv)))
            return IntentCommand::refuseWithUsage(*problem);
    }

    if (const std::optional<int> printed = printedVersionOrHelp(argumentsOf(argc, argv)))
        return *printed;

    // Reading the files of a request (a locked PDF) makes libraries talk, as the window does.
    LibraryLog::routeToSystemLog();
    const ServiceLine service = serviceLine(argumentsOf(argc, argv));
    if (service.failure)
        return service.failure;
    const QString url = service.line.isEmpty() ? urlArgument(argumentsOf(argc, argv)) : service.line;
    SingleInstance instance(DataFolder::temporaryPath());
    if (!instance.isPrimary()) {
        if (const std::optional<int> code = handedOver(argc, argv, instance, service, url))
            return *code;
    }

    return runWindow(argc, argv, instance, service, url);
}
