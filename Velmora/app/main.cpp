#include "app/IntentCommand.h"
#include "app/RootView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstring>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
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
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}

int main(int argc, char* argv[]) {
    // The intents answer in a terminal and need no display.
    if (IntentCommand::isIntent(argumentsOf(argc, argv))) {
        QCoreApplication app(argc, argv);
        nameApplication();
        return IntentCommand::run(QCoreApplication::arguments());
    }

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

    QApplication app(argc, argv);
    nameApplication();
    parser.process(app);

    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    root.show();
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
