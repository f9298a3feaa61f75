/*
 * Maps the time ranges to their names and back through one table, which also supplies the list of
 * names.
 */
#include "memory/Zeitraum.h"

#include <array>

namespace {
struct RangeName {
    Zeitraum range;
    QStringView raw;
};

constexpr std::array<RangeName, 4> names{{
    {Zeitraum::heute, u"heute"},
    {Zeitraum::gestern, u"gestern"},
    {Zeitraum::letzteWoche, u"letzteWoche"},
    {Zeitraum::alle, u"alle"},
}};
}

QString toString(Zeitraum range) {
    // The enum value is the index, so the table must keep the enum's order: alle is 3, the last
    // row.
    return names[static_cast<std::size_t>(range)].raw.toString();
}

std::optional<Zeitraum> zeitraumFromString(QStringView raw) {
    for (const RangeName& entry : names) {
        // The match is exact and case-sensitive: "Heute" yields nullopt.
        if (raw == entry.raw)
            return entry.range;
    }
    return std::nullopt;
}

QStringList zeitraumNames() {
    QStringList list;
    for (const RangeName& entry : names)
        list.append(entry.raw.toString());
    return list;
}
