/*
 * Holds the fixed table of languages and looks rows up by their tag.
 */
#include "translator/TranslatorLanguage.h"

const QList<TranslatorLanguage>& TranslatorLanguage::all() {
    // Built once on first use. The language pickers list these rows in this order and use the
    // position as index, so the order is what the user sees.
    static const QList<TranslatorLanguage> languages{
        {QStringLiteral("de-DE"), QStringLiteral("Deutsch"), QStringLiteral("Deutsch")},
        {QStringLiteral("en-GB"), QStringLiteral("English"), QStringLiteral("Englisch")},
        {QStringLiteral("sv-SE"), QStringLiteral("Svenska"), QStringLiteral("Schwedisch")},
        {QStringLiteral("da-DK"), QStringLiteral("Dansk"), QStringLiteral("Dänisch")},
        {QStringLiteral("nb-NO"), QStringLiteral("Norsk"), QStringLiteral("Norwegisch")},
        {QStringLiteral("fi-FI"), QStringLiteral("Suomi"), QStringLiteral("Finnisch")},
        {QStringLiteral("nl-NL"), QStringLiteral("Nederlands"), QStringLiteral("Niederländisch")},
        {QStringLiteral("fr-FR"), QStringLiteral("Français"), QStringLiteral("Französisch")},
        {QStringLiteral("es-ES"), QStringLiteral("Español"), QStringLiteral("Spanisch")},
        {QStringLiteral("it-IT"), QStringLiteral("Italiano"), QStringLiteral("Italienisch")},
        {QStringLiteral("pl-PL"), QStringLiteral("Polski"), QStringLiteral("Polnisch")},
    };
    return languages;
}

TranslatorLanguage TranslatorLanguage::byID(const QString& id) {
    // Compares the whole tag, case included: "sv-SE" finds Svenska, while "sv" or "SV-se" matches
    // no row.
    for (const TranslatorLanguage& language : all()) {
        if (language.id == id)
            return language;
    }
    // The first row is the fallback for an unknown or empty id, so the table must not be empty and
    // Deutsch must stay on top.
    return all().first();
}
