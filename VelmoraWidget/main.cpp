#include "VelmoraTray.h"
#include "WidgetLanguage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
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

    VelmoraTray tray([](const QUrl& url) { QDesktopServices::openUrl(url); },
                     &WidgetLanguage::systemPreferredLanguages);
    tray.show();
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
