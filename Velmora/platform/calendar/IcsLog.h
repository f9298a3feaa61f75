#pragma once

#include "platform/calendar/IcsFormat.h"

#include <QString>

// The calendar log as the calendar module's code reaches it. The module links none of the
// app's code, so the app hands it its warnCalendarOnce as the format is made: the app keeps
// the only record of what was said, and a line comes once per process.
namespace IcsLog {

// Where the lines go from now on; nothing is logged before.
void sendTo(IcsFormat::Warn warn);
// The message, the first time this process meets its key.
void warnOnce(const QString& key, const QString& message);
}
