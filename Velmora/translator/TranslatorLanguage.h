#pragma once

#include <QList>
#include <QString>

// One of the languages the translator offers.
struct TranslatorLanguage {
    QString id;         // BCP-47 tag with region, e.g. "sv-SE"
    QString name;       // the language's name in the language itself
    QString modelName;  // its German name, the model's target language

    bool operator==(const TranslatorLanguage&) const = default;

    // The eleven languages, in the order the screen offers them.
    static const QList<TranslatorLanguage>& all();
    // The row with exactly this id, else Deutsch.
    static TranslatorLanguage byID(const QString& id);
};
