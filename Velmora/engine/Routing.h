#pragma once

#include "engine/Art.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The router's judgement of a message, as the model fills it in. Empty fields are empty
// texts, never absent.
struct Routing {
    Art art = Art::antwort;
    QString suchanfrage;  // search words, for aktuell and nachschlagen
    QString thema;        // the attribute sought, e.g. Einwohnerzahl
    QString text;         // the text a text job works on
    QString zielsprache;  // the target language of a translation

    // The JSON schema the model answers with; "required" lists the fields in the order
    // the model is to write them.
    static QJsonObject schema();
    // Room for a text copied from a message of 400 characters at one token per character
    // (a tokenizer's worst case), the other short fields and the keys.
    static constexpr int maxRecordTokens = 512;
    // Every field must be present and of its type, and art one of the eight kinds.
    static std::optional<Routing> fromJson(const QJsonObject& record);

    bool operator==(const Routing&) const = default;
};
