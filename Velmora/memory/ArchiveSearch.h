#pragma once

#include "memory/MemoryEntry.h"
#include "memory/Zeitraum.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Searching the archived exchanges by time range and keywords, for the memory tool.
namespace ArchiveSearch {
// The last five exchanges of the range that contain one of the keywords (all of the range
// when none does), one bracketed line each, oldest first; "Nichts gefunden." for an empty
// range. Days start at midnight in the time zone of `now`.
QString search(const QList<MemoryEntry>& entries, const QString& keywords, Zeitraum range, const QDateTime& now);
}
