#pragma once

#include <QLoggingCategory>
#include <QString>

// Lines about single files of the calendar folder (skipped, cut short). Off by default: the
// agenda's answer already tells the user, and a terminal running `velmora ask` gets no noise.
// QT_LOGGING_RULES="velmora.calendar=true" shows them, once per file and run.
Q_DECLARE_LOGGING_CATEGORY(calendarLog)

// The message, the first time this run meets its key.
void warnCalendarOnce(const QString& key, const QString& message);
