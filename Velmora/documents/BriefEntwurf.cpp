/*
 * Describes a letter to the model as five fields and reads the answer back by the same keys, so
 * both functions must change together.
 */
#include "documents/BriefEntwurf.h"

#include "documents/DraftSchema.h"

QJsonObject BriefEntwurf::schema() {
    using namespace DraftSchema;
    // The list holds one text for each paragraph; an unknown sender is asked for as the literal
    // [Name], not as an empty text.
    return record({
        {"betreff", text("Betreff in wenigen Wörtern")},
        {"anrede", text("Anrede mit Komma, z. B. 'Sehr geehrte Damen und Herren,' oder "
                        "'Liebe Frau Orvelund,'")},
        {"absaetze", textList("Der Brieftext als zwei bis vier Absätze in ganzen Sätzen, in der "
                              "Ich-Form aus Sicht des Absenders, keine Aufzählung")},
        {"gruss", text("Grußformel, z. B. 'Mit freundlichen Grüßen'")},
        {"absender", text("Name des Absenders, wenn er im Auftrag oder in der Grundlage steht, "
                          "sonst [Name]")},
    });
}

BriefEntwurf BriefEntwurf::fromJson(const QJsonObject& record) {
    using namespace DraftSchema;
    // The order must follow the struct's members: swapping the two reads for gruss and absender
    // would still compile.
    return BriefEntwurf{readText(record, "betreff"), readText(record, "anrede"),
                        readTextList(record, "absaetze"), readText(record, "gruss"),
                        readText(record, "absender")};
}
