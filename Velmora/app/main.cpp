#include "app/RootView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Show the window, then quit (smoke test)."));
    parser.addOption(quitAfterStart);
    parser.process(app);

    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    root.show();
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
