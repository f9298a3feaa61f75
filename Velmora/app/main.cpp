#include "app/IntentCommand.h"
#include "app/RootView.h"
#include "app/SingleInstance.h"
#include "platform/store/DataFolder.h"

#include <QApplication>
#include <QCommandLineParser>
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

// Later starts hand their URL to this window.
void receiveLaterStarts(SingleInstance& instance, RootView& root) {
    QObject::connect(&instance, &SingleInstance::received, &root, &RootView::openURL);
    instance.listen();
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
    // take them for a URL.
    if (const std::optional<QString> problem = IntentCommand::unknownWords(argumentsOf(argc, argv)))
        return IntentCommand::refuseWithUsage(*problem);

    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Show the window, then quit (smoke test)."));
    QCommandLineParser parser;
    describeOptions(parser, quitAfterStart);

    if (wantsOnlyText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        parser.process(app);
        return 0;
    }

    const QString url = urlArgument(argumentsOf(argc, argv));
    SingleInstance instance(DataFolder::temporaryPath());
    if (!instance.isPrimary()) {
        QCoreApplication app(argc, argv);
        if (instance.handOver(url))
            return 0;
        std::fputs("Velmora is running but did not take the request.\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    nameApplication();
    parser.process(app);

    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    receiveLaterStarts(instance, root);
    root.openURL(url);
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
