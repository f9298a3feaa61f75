#include "VelmoraTray.h"
#include "WidgetCommandLine.h"
#include "WidgetLanguage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace {

bool hasAny(int argc, char* argv[], std::initializer_list<const char*> flags) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : flags)
            if (std::strcmp(argv[i], flag) == 0)
                return true;
    }
    return false;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

}

// The tray companion: it only ever opens velmora: URLs and shares no code with the app.
int main(int argc, char* argv[]) {
    const QStringList languages = WidgetLanguage::systemPreferredLanguages();
    // Printing the version or the help must work in a terminal without a display.
    if (hasAny(argc, argv, {"--version", "-v"})) {
        std::fputs("velmora-widget " VELMORA_VERSION "\n", stdout);
        return 0;
    }
    if (hasAny(argc, argv, {"--help", "-h", "-?", "--help-all"})) {
        print(stdout, WidgetCommandLine::help(languages));
        return 0;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-widget"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    if (const std::optional<QString> unknown = WidgetCommandLine::unknownOption(QCoreApplication::arguments(), languages)) {
        print(stderr, *unknown);
        return 1;
    }

    // Without a tray the widget would run on unseen and unreachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        print(stderr, WidgetCommandLine::noSystemTray(languages));
        return 1;
    }
    VelmoraTray tray([](const QUrl& url) { QDesktopServices::openUrl(url); },
                     &WidgetLanguage::systemPreferredLanguages);
    tray.show();
    // Ends a smoke test; the help does not list it.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
