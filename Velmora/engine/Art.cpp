/*
 * Translates between Art values and their raw strings. Both directions scan the same table, so
 * they cannot disagree.
 */
#include "engine/Art.h"

#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {
// A new enumerator needs a pair here and a larger array size; without a pair, toString() returns a
// null string for it.
const std::array<std::pair<Art, QString>, 8>& rawValues() {
    static const std::array<std::pair<Art, QString>, 8> values{{
        {Art::antwort, u"antwort"_s},
        {Art::aktuell, u"aktuell"_s},
        {Art::nachschlagen, u"nachschlagen"_s},
        {Art::zusammenfassen, u"zusammenfassen"_s},
        {Art::stichwoerter, u"stichwoerter"_s},
        {Art::umformulieren, u"umformulieren"_s},
        {Art::uebersetzen, u"uebersetzen"_s},
        {Art::suchfilter, u"suchfilter"_s},
    }};
    return values;
}
}

QString toString(Art art) {
    for (const auto& [value, raw] : rawValues()) {
        if (value == art)
            return raw;
    }
    return {};
}

std::optional<Art> artFromString(const QString& raw) {
    for (const auto& [value, name] : rawValues()) {
        // The comparison is exact, including case: "Antwort" gives nothing.
        if (name == raw)
            return value;
    }
    return std::nullopt;
}
