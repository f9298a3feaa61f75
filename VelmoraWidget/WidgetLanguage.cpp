/*
 * Chooses among three texts by the first two letters of each language tag, case-sensitively.
 */
#include "WidgetLanguage.h"

#include <QLocale>

namespace WidgetLanguage {

QString pick(const QString& german, const QString& english, const QString& swedish,
             const QStringList& preferredLanguages) {
    // {"fr-FR", "sv-SE", "de-DE"} gives Swedish: French is skipped and the walk stops at the
    // second entry.
    for (const QString& language : preferredLanguages) {
        const QStringView prefix = QStringView(language).left(2);
        if (prefix == u"de")
            return german;
        if (prefix == u"sv")
            return swedish;
        if (prefix == u"en")
            return english;
    }
    return english;
}

QStringList systemPreferredLanguages() {
    return QLocale::system().uiLanguages();
}

}  // namespace WidgetLanguage
