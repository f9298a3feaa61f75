#pragma once

#include <QString>
#include <QStringList>

// Picks one of the widget's three texts by the user's preferred languages.
namespace WidgetLanguage {

// Walks the languages in order; "de", "sv" and "en" prefixes decide, any other is skipped.
// English when nothing matches.
QString pick(const QString& german, const QString& english, const QString& swedish,
             const QStringList& preferredLanguages);

// The user's preferred languages, most preferred first (e.g. "sv-SE", "de-DE").
QStringList systemPreferredLanguages();

}  // namespace WidgetLanguage
