#include "app/IntentCommand.h"
#include "app/QtTranslations.h"
#include "app/RootView.h"
#include "app/ServiceCommand.h"
#include "app/SingleInstance.h"
#include "app/StandardInput.h"
#include "engine/Lang.h"
#include "platform/store/DataFolder.h"
#include "ui/FocusRing.h"
#include "ui/chat/ChatView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.velmora.Velmora"));
}

// Printing the version or the help must work in a terminal without a display.
bool wantsOnlyText(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"--version", "-v", "--help", "-h", "-?", "--help-all"})
            if (std::strcmp(argv[i], flag) == 0)
                return true;
    }
    return false;
}

void describeOptions(QCommandLineParser& parser, const QCommandLineOption& quitAfterStart) {
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(quitAfterStart);
    parser.addPositionalArgument(QStringLiteral("intent"),
                                 QStringLiteral("ask \"QUESTION\" | summarize [FILE|-] | translate [--to LANGUAGE] [FILE|-]"));
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A velmora: URL to open."), QStringLiteral("[url]"));
    parser.addPositionalArgument(QStringLiteral("service"),
                                 QStringLiteral("--summarize FILE… | --translate FILE… | --send FILE…|- : hand files, or "
                                                "text from standard input, to the running app's input."),
                                 QStringLiteral("[service]"));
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

constexpr int firstPaintDeadlineMs = 10000;
constexpr int initialWidth = 760;
constexpr int initialHeight = 760;

// Ends the app once the watched view has painted for the first time.
class QuitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

// Later starts hand their URL or service request to this window.
void receiveLaterStarts(SingleInstance& instance, RootView& root) {
    QObject::connect(&instance, &SingleInstance::received, &root, &RootView::receive);
    instance.listen();
}

// `--summarize`, `--translate`, `--send`: the request as the line a later start sends, or
// an empty line with the exit code when the arguments are wrong.
struct ServiceLine {
    QString line;
    int failure = 0;
};

ServiceLine serviceLine(const QStringList& arguments) {
    if (!ServiceCommand::isServiceCommand(arguments))
        return {};
    QFile input;
    StandardInput::open(input);
    const ServiceCommand::Parsed parsed = ServiceCommand::parse(arguments, QDir::currentPath(), input);
    if (!parsed.request)
        return {{}, IntentCommand::refuseWithUsage(parsed.error)};
    if (const std::optional<QString> refusal = ServiceCommand::refusedFile(*parsed.request))
        return {{}, IntentCommand::refuse(*refusal)};
    return {QString::fromUtf8(ServiceCommand::encode(*parsed.request)), 0};
}

}

int main(int argc, char* argv[]) {
    // The intents answer in a terminal and need no display.
    if (IntentCommand::isIntent(argumentsOf(argc, argv))) {
        QCoreApplication app(argc, argv);
        nameApplication();
        return IntentCommand::run(QCoreApplication::arguments());
    }

    // Words the app does not know are refused here, before a display or a running app could
    // take them for a URL. The service forms check their own words.
    if (!ServiceCommand::isServiceCommand(argumentsOf(argc, argv))) {
        if (const std::optional<QString> problem = IntentCommand::unknownWords(argumentsOf(argc, argv)))
            return IntentCommand::refuseWithUsage(*problem);
    }

    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Show the window, then quit once the chat has been painted (smoke test, start-up benchmark)."));
    QCommandLineParser parser;
    describeOptions(parser, quitAfterStart);

    if (wantsOnlyText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        parser.process(app);
        return 0;
    }

    const ServiceLine service = serviceLine(argumentsOf(argc, argv));
    if (service.failure)
        return service.failure;
    const QString url = service.line.isEmpty() ? urlArgument(argumentsOf(argc, argv)) : service.line;
    SingleInstance instance(DataFolder::temporaryPath());
    if (!instance.isPrimary()) {
        QCoreApplication app(argc, argv);
        if (instance.handOver(url))
            return 0;
        std::fputs(Lang::t(QStringLiteral("Velmora läuft, hat die Anfrage aber nicht angenommen.\n"),
                           QStringLiteral("Velmora is running but did not take the request.\n"),
                           QStringLiteral("Velmora körs men tog inte emot begäran.\n"))
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    nameApplication();
    const std::unique_ptr<QTranslator> qtTexts = QtTranslations::install(Lang::ui());
    if (service.line.isEmpty())
        parser.process(app);

    FocusRing::install();
    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    // Room for the toolbar beside the three tabs; the window may still be made smaller.
    root.resize(initialWidth, initialHeight);
    root.showSplash();
    receiveLaterStarts(instance, root);
    root.receive(url);
    QuitAtFirstPaint quitAtFirstPaint;
    if (service.line.isEmpty() && parser.isSet(quitAfterStart)) {
        root.chatView()->installEventFilter(&quitAtFirstPaint);
        // A chat that is never painted is a failed start, not a hang.
        QTimer::singleShot(firstPaintDeadlineMs, &app, [] { QCoreApplication::exit(1); });
    }
    return app.exec();
}
