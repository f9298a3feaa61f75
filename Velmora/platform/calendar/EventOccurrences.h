#pragma once

#include "platform/calendar/CalendarItems.h"
#include "platform/calendar/IcsFile.h"

#include <QDateTime>
#include <QTimeZone>
#include <libical/ical.h>
#include <optional>

// The events of a parsed file as the agenda shows them: series expanded, overridden instances
// in place of theirs, cancelled ones left out.
namespace EventOccurrences {

IcsFile::Occurrences occurrences(icalcomponent* root, const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
// The event with this UID as stored (its first occurrence).
std::optional<CalendarEvent> event(icalcomponent* root, const QString& uid, const QTimeZone& zone);
}
