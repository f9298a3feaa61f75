#pragma once

#include "platform/calendar/CalendarItems.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// One .ics file of a calendar folder, read with libical: a VCALENDAR or a bare component.
// Times with a TZID are read in that zone (an IANA or Windows zone name, else the file's
// own VTIMEZONE, else the user's zone); floating times and dates in the user's zone.
// Results carry the item's UID; the collection is the caller's.
namespace IcsFile {

struct Summary {
    bool parsed = false;
    bool holdsEvents = false;
    bool holdsTodos = false;
    QString calendarName;  // X-WR-CALNAME, possibly empty
    QStringList uids;
};

Summary summary(const QByteArray& bytes);
// The occurrences of the file's events that overlap [from, to): recurrences expanded
// (RRULE, RDATE, EXDATE) and overridden instances (RECURRENCE-ID) in place of theirs.
QList<CalendarEvent> occurrences(const QByteArray& bytes, const QDateTime& from, const QDateTime& to,
                                 const QTimeZone& zone);
// The event with this UID as stored (its first occurrence).
std::optional<CalendarEvent> event(const QByteArray& bytes, const QString& uid, const QTimeZone& zone);
// The to-dos that are neither completed nor cancelled.
QList<Reminder> openTodos(const QByteArray& bytes, const QTimeZone& zone);

// A new file with one event: all-day as DTSTART;VALUE=DATE and DTEND the next day,
// otherwise UTC times.
QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now);
// A new file with one to-do, due (with an alarm at that moment) when `due` is given.
QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now);

// The file with the to-do marked completed; every other line stays as it was. Nothing
// when the file holds no such to-do.
std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now);
// The file with the event's start and end replaced; every other line stays as it was.
std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay);
}
