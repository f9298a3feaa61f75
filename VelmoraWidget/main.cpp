#include "VelmoraTray.h"
#include "WidgetLanguage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Printing the version or the help must work in a terminal without a display.
bool wantsOnlyText(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"--version", "-v", "--help", "-h", "-?", "--help-all"})
            if (std::strcmp(argv[i], flag) == 0)
                return true;
    }
    return false;
}

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("velmora-widget"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
}

}

// The tray companion: it only ever opens velmora: URLs and shares no code with the app.
int main(int argc, char* argv[]) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora in the system tray: ask, scan, translate, clipboard."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Start, then quit (smoke test)."));
    parser.addOption(quitAfterStart);

    if (wantsOnlyText(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        parser.process(app);
        return 0;
    }

    QApplication app(argc, argv);
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    parser.process(app);

    // Without a tray the widget would run on unseen and unreachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fputs("velmora-widget: no system tray is available on this desktop; the widget lives only in the tray.\n",
                   stderr);
        return 1;
    }
    VelmoraTray tray([](const QUrl& url) { QDesktopServices::openUrl(url); },
                     &WidgetLanguage::systemPreferredLanguages);
    tray.show();
    if (parser.isSet(quitAfterStart))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
