#include <QApplication>
#include <QCommandLineParser>
#include <QSystemTrayIcon>
#include <QTimer>

// The tray companion: it only ever opens velmora: URLs and shares no code with the app.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-widget"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Start, then quit (smoke test)."));
    parser.addOption(quitAfterStart);
    parser.process(app);

    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("dialog-question")));
    tray.setToolTip(QStringLiteral("Velmora"));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
