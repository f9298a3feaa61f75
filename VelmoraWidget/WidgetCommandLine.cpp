/*
 * Composes the terminal texts and checks the options, but prints nothing itself: each text it
 * hands out ends in a line break, ready for the caller to write. The languages are passed in at
 * every call and go on to WidgetLanguage::pick(), so a message and the usage line below it come
 * out in the same language.
 */
#include "WidgetCommandLine.h"

#include "WidgetLanguage.h"

namespace {

// --quit-after-start must stand here although the help omits it: main() looks for it only after
// unknownOption() has let the arguments pass.
const QStringList knownOptions{QStringLiteral("--help"),    QStringLiteral("-h"), QStringLiteral("-?"),
                               QStringLiteral("--help-all"), QStringLiteral("--version"), QStringLiteral("-v"),
                               QStringLiteral("--quit-after-start")};

// Ends without a line break, so that each caller sets its own spacing: help() adds a blank line,
// unknownOption() a single break.
QString usage(const QStringList& languages) {
    return WidgetLanguage::pick(QStringLiteral("Aufruf:"), QStringLiteral("Usage:"), QStringLiteral("Användning:"),
                                languages)
           + QStringLiteral(" velmora-widget [--help | --version]");
}

}  // namespace

namespace WidgetCommandLine {

QString help(const QStringList& preferredLanguages) {
    const auto pick = [&](const char* german, const char* english, const char* swedish) {
        return WidgetLanguage::pick(QString::fromUtf8(german), QString::fromUtf8(english), QString::fromUtf8(swedish),
                                    preferredLanguages);
    };
    // Both option columns are padded to 17 characters, so that the descriptions line up.
    return usage(preferredLanguages) + QStringLiteral("\n\n")
           + pick("Velmora im Infobereich der Leiste: fragen, scannen, übersetzen, Kopiertes.",
                  "Velmora in the system tray: ask, scan, translate, clipboard.",
                  "Velmora i systemfältet: fråga, skanna, översätt, urklipp.")
           + QStringLiteral("\n\n  -h, --help     ") + pick("zeigt diese Hilfe", "shows this help", "visar den här hjälpen")
           + QStringLiteral("\n  -v, --version  ") + pick("zeigt die Version", "shows the version", "visar versionen")
           + QStringLiteral("\n");
}

QString noSystemTray(const QStringList& preferredLanguages) {
    return QStringLiteral("velmora-widget: ")
           + WidgetLanguage::pick(
               QStringLiteral("Auf diesem Desktop gibt es keinen Infobereich (System-Tray); das Widget lebt nur dort."),
               QStringLiteral("no system tray is available on this desktop; the widget lives only in the tray."),
               QStringLiteral("det här skrivbordet har inget systemfält; widgeten lever bara där."), preferredLanguages)
           + QStringLiteral("\n");
}

std::optional<QString> unknownOption(const QStringList& arguments, const QStringList& preferredLanguages) {
    for (const QString& argument : arguments.mid(1)) {
        // The match is exact, so "--help=all" and a lone "-" count as unknown, while words without
        // a leading dash pass. For {"velmora-widget", "file", "--foo", "--bar"} the message names
        // --foo.
        if (argument.startsWith(u'-') && !knownOptions.contains(argument))
            return QStringLiteral("velmora-widget: ")
                   + WidgetLanguage::pick(QStringLiteral("unbekannte Option „") + argument + QStringLiteral("“"),
                                          QStringLiteral("unknown option “") + argument + QStringLiteral("”"),
                                          QStringLiteral("okänt alternativ ”") + argument + QStringLiteral("”"),
                                          preferredLanguages)
                   + u'\n' + usage(preferredLanguages) + u'\n';
    }
    return std::nullopt;
}

}  // namespace WidgetCommandLine
