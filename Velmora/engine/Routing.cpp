/*
 * Defines the record the model fills in, from both sides: schema() describes it and fromJson()
 * reads it back. Both walk the same table of text fields and share the key for the kind of
 * request, so what is asked for and what is accepted stay in step. The guide texts are German
 * prompt text the model reads, so a change of wording there can change its judgement.
 */
#include "engine/Routing.h"

#include <QJsonArray>

namespace {
const QString artGuide = QStringLiteral(
    "Art der Anfrage. aktuell = Antwort hängt von aktuellen Daten ab (Amtsinhaber, Nachrichten, "
    "Preise, Öffnungszeiten, Ergebnisse). nachschlagen = konkreter Fakt zu einer Person, einem "
    "Ort, einer Zahl oder einem Datum (Einwohnerzahl, Geburtstag, Hauptstadt, wann etwas "
    "geschah). zusammenfassen, stichwoerter, umformulieren, uebersetzen = der Nutzer will einen "
    "Text bearbeitet haben. suchfilter = Suche nach Orten in der Nähe. antwort = alles andere: "
    "Erklärungen, Anleitungen, Smalltalk, Angaben über den Nutzer, Wetter, Datum, Rechnen.");

struct TextField {
    const char* name;
    // A pointer to member lets one loop fill different fields: the row "thema" writes
    // routing.thema.
    QString Routing::*member;
    const char* guide;
};

// A new text field needs a member in Routing and a row here; schema() and fromJson() then pick it
// up. The row's place sets when the model writes the field, after the kind and in table order.
const TextField textFields[] = {
    {"suchanfrage", &Routing::suchanfrage,
     "Suchbegriff in wenigen Wörtern für Internet oder Wikipedia, nur bei aktuell und "
     "nachschlagen, sonst leer"},
    {"thema", &Routing::thema,
     "Was genau gesucht wird, ein Wort, z. B. Name, Preis, Einwohnerzahl, Geburtsdatum. Sonst leer."},
    {"text", &Routing::text,
     "Nur bei Textaufgaben: der zu bearbeitende Text, wörtlich aus der Nachricht. Leer, wenn die "
     "Nachricht keinen Text enthält und sich auf die letzte Antwort bezieht (z. B. 'fasse das "
     "zusammen')."},
    {"zielsprache", &Routing::zielsprache,
     "Nur bei uebersetzen: Zielsprache, z. B. Englisch, Schwedisch, Deutsch. Sonst leer."},
};

const QString artKey = QStringLiteral("art");

QJsonArray artChoices() {
    QJsonArray choices;
    // Counts through the enum's values, so Art must start at 0, have no gaps and end with
    // suchfilter; a kind added after it would be missing from the choices.
    for (int i = 0; i <= int(Art::suchfilter); ++i)
        choices.append(toString(Art(i)));
    return choices;
}
}

QJsonObject Routing::schema() {
    QJsonObject properties{{artKey, QJsonObject{{"type", "string"},
                                                {"enum", artChoices()},
                                                {"description", artGuide}}}};
    // QJsonObject keeps its keys sorted, not in order of insertion, so the writing order has to
    // travel in this array: art, suchanfrage, thema, text, zielsprache.
    QJsonArray order{artKey};
    for (const TextField& field : textFields) {
        const QString name = QString::fromLatin1(field.name);
        properties.insert(name, QJsonObject{{"type", "string"},
                                            {"description", QString::fromUtf8(field.guide)}});
        order.append(name);
    }
    return QJsonObject{{"type", "object"},
                       {"properties", properties},
                       {"required", order},
                       {"additionalProperties", false}};
}

std::optional<Routing> Routing::fromJson(const QJsonObject& record) {
    // A missing or non-string value becomes an empty string here, so artFromString alone decides
    // whether the record has a kind.
    const std::optional<Art> art = artFromString(record.value(artKey).toString());
    if (!art)
        return std::nullopt;
    Routing routing;
    routing.art = *art;
    for (const TextField& field : textFields) {
        const QJsonValue value = record.value(QString::fromLatin1(field.name));
        // A missing key gives an undefined value and fails this test too, while an empty string
        // passes: a field that does not apply must be sent as "", and one bad field rejects the
        // whole record.
        if (!value.isString())
            return std::nullopt;
        routing.*field.member = value.toString();
    }
    return routing;
}
