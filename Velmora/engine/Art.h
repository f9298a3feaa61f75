#pragma once

#include <QString>
#include <optional>

// The kind of a request: what the router decides and what one-shot jobs are asked to do.
enum class Art {
    antwort,
    aktuell,
    nachschlagen,
    zusammenfassen,
    stichwoerter,
    umformulieren,
    uebersetzen,
    suchfilter,
};

QString toString(Art art);
// Exactly one of the eight raw values, else none.
std::optional<Art> artFromString(const QString& raw);
