#pragma once

#include <QString>
#include <optional>

// An address on one line as the map services' parts give it.
namespace PostalLine {
// "Storgatan 3, 222 22 Lund": street and number, then postcode and town; parts that are
// empty are left out, and none results when all are.
std::optional<QString> join(const QString& street, const QString& number, const QString& postcode,
                            const QString& town);
}
