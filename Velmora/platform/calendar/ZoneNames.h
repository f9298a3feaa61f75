#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

// The zone of the system's data a TZID names: an IANA name or alias, a Windows name, or the
// IANA tail of a path-style name.
namespace ZoneNames {

// Remembered by name: times of a file name few zones often. Nothing for a name Qt has no
// zone data for.
std::optional<QTimeZone> namedZone(const QString& tzid);
}
