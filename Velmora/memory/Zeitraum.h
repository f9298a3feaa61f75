#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The time range of a search in the archive of exchanges.
enum class Zeitraum { heute, gestern, letzteWoche, alle };

QString toString(Zeitraum range);  // "heute", "gestern", "letzteWoche", "alle"
std::optional<Zeitraum> zeitraumFromString(QStringView raw);
QStringList zeitraumNames();        // all four, in the order above
