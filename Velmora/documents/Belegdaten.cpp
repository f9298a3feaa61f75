/*
 * Ties one set of six keys to three uses: the schema that asks the model for them, the reader that
 * fills the struct and the writer that turns it back into JSON. A key renamed in one place must
 * change in all three.
 */
#include "documents/Belegdaten.h"

#include "documents/DraftSchema.h"

QJsonObject Belegdaten::schema() {
    using namespace DraftSchema;
    QJsonObject schema = record({
        {"absender", text("Name des Absenders, Händlers oder Rechnungsstellers")},
        {"datum", text("Rechnungs- oder Belegdatum, genau wie im Text")},
        {"gesamtbetrag", text("Gesamtbetrag inklusive Steuer, genau wie im Text")},
        {"waehrung", text("Währung, z. B. EUR, SEK, USD")},
        {"rechnungsnummer", text("Rechnungs- oder Belegnummer, leer wenn keine")},
        {"beschreibung", text("Worum es geht, in wenigen Wörtern")},
    });
    schema.insert("title", "Belegdaten");
    return schema;
}

Belegdaten Belegdaten::fromJson(const QJsonObject& record) {
    using namespace DraftSchema;
    // Filled by position: all six members are texts, so two swapped reads would still compile and
    // put, say, the currency into the total.
    return Belegdaten{readText(record, "absender"),        readText(record, "datum"),
                      readText(record, "gesamtbetrag"),    readText(record, "waehrung"),
                      readText(record, "rechnungsnummer"), readText(record, "beschreibung")};
}

QJsonObject Belegdaten::toJson() const {
    // Writes the keys fromJson() reads, empty texts included.
    return QJsonObject{{"absender", absender},         {"datum", datum},
                       {"gesamtbetrag", gesamtbetrag}, {"waehrung", waehrung},
                       {"rechnungsnummer", rechnungsnummer}, {"beschreibung", beschreibung}};
}
