/*
 * Describes a drafted table as a JSON schema and reads a record of that shape back, so the keys in
 * both methods must stay the same.
 */
#include "documents/TabellenEntwurf.h"

#include "documents/DraftSchema.h"

QJsonObject TabellenEntwurf::schema() {
    using namespace DraftSchema;
    // The number of values is asked for only in this description; fromJson takes rows of other
    // lengths as they come.
    const QJsonObject zeile =
        record({{"werte", textList("Werte dieser Zeile, genau so viele wie Spalten")}});
    return record({
        {"titel", text("Kurzer Titel der Tabelle")},
        {"spalten", textList("Spaltenüberschriften")},
        {"zeilen", list(zeile, "Die Zeilen der Tabelle")},
    });
}

TabellenEntwurf TabellenEntwurf::fromJson(const QJsonObject& record) {
    using namespace DraftSchema;
    TabellenEntwurf draft{readText(record, "titel"), readTextList(record, "spalten"), {}};
    for (const QJsonObject& row : readRecords(record, "zeilen"))
        draft.zeilen.append({readTextList(row, "werte")});
    return draft;
}
