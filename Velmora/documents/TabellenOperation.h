#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the table tool computes over one column.
enum class TabellenOperation { summe, durchschnitt, minimum, maximum, anzahl, eindeutigeWerte };

QString toString(TabellenOperation operation);
std::optional<TabellenOperation> tabellenOperationFromString(const QString& raw);
// Every raw value, in declaration order.
QStringList tabellenOperationNames();
// The raw value with its first letter in upper case: "Summe", "Durchschnitt", …
QString label(TabellenOperation operation);
