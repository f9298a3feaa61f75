/*
 * Describes a drafted document as a JSON schema and reads the model's answer back into the
 * structs; both sides spell the same German keys, so a key renamed in one must be renamed in the
 * other.
 */
#include "documents/DokumentEntwurf.h"

#include "documents/DraftSchema.h"

QJsonObject DokumentEntwurf::schema() {
    using namespace DraftSchema;
    const QJsonObject abschnitt = record({
        {"ueberschrift", text("Überschrift des Abschnitts, leer wenn keine nötig")},
        {"text", text("Text des Abschnitts. Aufzählungen jeweils als eigene Zeile mit '- ' am "
                      "Anfang.")},
    });
    return record({
        {"titel", text("Kurzer, passender Titel des Dokuments")},
        {"abschnitte", list(abschnitt, "Inhalt in sinnvollen Abschnitten")},
    });
}

DokumentEntwurf DokumentEntwurf::fromJson(const QJsonObject& record) {
    using namespace DraftSchema;
    DokumentEntwurf draft{readText(record, "titel"), {}};
    // A section with a bad field throws, so no partly read draft is returned.
    for (const QJsonObject& section : readRecords(record, "abschnitte"))
        draft.abschnitte.append({readText(section, "ueberschrift"), readText(section, "text")});
    return draft;
}
