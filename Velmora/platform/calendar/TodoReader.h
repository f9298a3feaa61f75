#pragma once

#include "platform/calendar/CalendarItems.h"

#include <QList>
#include <QTimeZone>
#include <libical/ical.h>

// The to-dos of a parsed file.
namespace TodoReader {

// The to-dos that are neither completed nor cancelled. Without a DUE, one is due at DTSTART + DURATION.
QList<Reminder> openTodos(icalcomponent* root, const QTimeZone& zone);
// The completed to-dos, with their UIDs and titles only.
QList<Reminder> completedTodos(icalcomponent* root);
}
