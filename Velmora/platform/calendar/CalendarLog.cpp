#include "platform/calendar/CalendarLog.h"

Q_LOGGING_CATEGORY(calendarLog, "velmora.calendar", QtCriticalMsg)
