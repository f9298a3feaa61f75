/*
 * Pairs each operation with its raw name in one table, from which both conversions, the list of
 * names and the labels are drawn, so a new operation needs an entry there and a larger array size.
 */
#include "documents/TabellenOperation.h"

#include "platform/lm/EnumNames.h"

namespace {
constexpr std::array<EnumNames::Entry<TabellenOperation>, 6> names{{
    {TabellenOperation::summe, "summe"},
    {TabellenOperation::durchschnitt, "durchschnitt"},
    {TabellenOperation::minimum, "minimum"},
    {TabellenOperation::maximum, "maximum"},
    {TabellenOperation::anzahl, "anzahl"},
    {TabellenOperation::eindeutigeWerte, "eindeutigeWerte"},
}};
}

QString toString(TabellenOperation operation) {
    return EnumNames::nameOf(names, operation);
}

std::optional<TabellenOperation> tabellenOperationFromString(const QString& raw) {
    return EnumNames::valueNamed(names, raw);
}

QStringList tabellenOperationNames() {
    QStringList list;
    // The list follows the table's order, so entries must stay in the order of the enum.
    for (const auto& [operation, name] : names)
        list.append(QString::fromLatin1(name));
    return list;
}

QString label(TabellenOperation operation) {
    QString raw = toString(operation);
    // Needs a name that is not empty; later capitals stay, so "eindeutigeWerte" becomes
    // "EindeutigeWerte".
    raw[0] = raw[0].toUpper();
    return raw;
}
