#pragma once

#include "platform/calendar/CalendarItems.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <memory>
#include <optional>

struct icalcomponent_impl;
namespace PlainTodos {
struct File;
}

// One .ics file of a calendar folder, read with libical: one or several VCALENDARs or a
// bare component, after a byte-order mark or not, its lines ending in CRLF, LF or CR.
// Times with a TZID are read in that zone (an IANA name or alias, a Windows name, the IANA
// tail of a path-style name, else the VTIMEZONE of their own VCALENDAR); floating times and
// dates in the user's zone. A time that a change of the clocks skips is read with the offset
// before the change, one it repeats is the earlier. A date with a stray UTC mark
// ("20261216Z") is that date. Results carry the item's UID; the collection is the caller's.
//
// A file does not parse when libical finds no component in it, when its components nest
// deeper than `deepestNesting`, or when a rule of one of its time zones may change the
// clocks more than `maxZoneChangesPerYear` times a year.
// A recurrence stops (with one log line) after `maxRuleSteps` steps of its rule or
// `maxSeriesMilliseconds` of expanding it, whichever comes first.
//
// Built into the calendar module with everything beneath it: the app reaches these calls
// through IcsFormat, and of this header uses only its types.
namespace IcsFile {

inline constexpr int deepestNesting = 8;
inline constexpr int maxZoneChangesPerYear = 6;
inline constexpr int maxRuleSteps = 200000;
inline constexpr int maxSeriesMilliseconds = 250;

struct Summary {
    bool holdsEvents = false;
    bool holdsTodos = false;
    QString calendarName;  // X-WR-CALNAME, possibly empty
    QStringList uids;
};

// A parsed file. libical's components are not safe to read from two threads at once:
// callers share a document between threads only under a lock.
struct Document {
    std::shared_ptr<icalcomponent_impl> root;  // null for a file of plain to-dos
    Summary summary;
    // A file that holds nothing but to-dos that neither repeat nor override, read from its
    // text alone (PlainTodos); null for a file libical parsed.
    std::shared_ptr<const PlainTodos::File> plainTodos;
};

// Nothing when the file does not parse.
std::optional<Document> parsed(const QByteArray& bytes);

// The days a file's events lie on, read from its text alone, which is much cheaper than
// parsing it. Zones are not applied: the days are the ones the text writes.
struct Reach {
    QDate first;
    QDate last;
    // Whether an event of the file may overlap the days [from, to], whatever the zones. Zones
    // move a written day by less than a day either way; three days as for parsed events.
    bool touches(QDate from, QDate to) const { return last.addDays(3) >= from && first.addDays(-3) <= to; }
};
// Nothing when the text cannot tell: a rule or extra dates, a duration, an override, a
// to-do or any other component but events, a date it cannot read, a calendar name, a
// time zone that changes too often or lies a day or more off UTC, a parameter libical may
// read otherwise (with a backslash or a stray quote), or a file that is not whole calendars.
std::optional<Reach> reach(const QByteArray& bytes);
// The file's text less the events whose DTSTART and DTEND alone (as `reach` reads them) show
// that they lie far from the days [from, to]: parsing a calendar exported whole takes most of
// an agenda's time. Events with a rule, extra dates, a duration or a RECURRENCE-ID stay.
// Nothing when the text cannot be split so: not whole calendars, a line whose parameters
// libical may read otherwise, a time zone `reach` would not trust.
std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to);
// The occurrences of the file's events that overlap [from, to): recurrences expanded
// (RRULE, RDATE, EXDATE) and overridden instances (RECURRENCE-ID) in place of theirs; an
// override with RANGE=THISANDFUTURE moves and changes every later instance too, from the
// times the series writes for them. Cancelled events and instances are left out; the later
// instances of a cancelled series that such an override brings back are not. An RDATE period keeps its own end; an end before the
// start is the start. A DURATION's days are calendar days, its hours and less are time; a
// floating DTEND gives every instance the same wall-clock length. UNTIL bounds a timed series
// at the instant it names. Dates in EXDATE and RDATE are days of the series' own clock.
struct Occurrences {
    QList<CalendarEvent> events;
    // Events whose days the file writes near [from, to) but whose start or end cannot be read:
    // a zone that is neither known nor usably defined in the file, or no start at all.
    int unreadable = 0;
};
Occurrences occurrences(const Document& file, const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
// The event with this UID as stored (its first occurrence).
std::optional<CalendarEvent> event(const Document& file, const QString& uid, const QTimeZone& zone);
// The to-dos that are neither completed nor cancelled. Without a DUE, one is due at DTSTART +
// DURATION; a repeating one is due as its first instance, which may be an extra date before DTSTART.
QList<Reminder> openTodos(const Document& file, const QTimeZone& zone);
// The completed to-dos, with their UIDs and titles only.
QList<Reminder> completedTodos(const Document& file);

// A new file with one event: all-day as DTSTART;VALUE=DATE and DTEND the next day,
// otherwise UTC times.
QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now);
// A new file with one to-do, due when `due` is given, with an alarm at that moment or at
// `alarm` where it is given ("Zahnarzt morgen um 10, erinnere mich um 9").
QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now, const std::optional<QDateTime>& alarm = std::nullopt);

// Changes record themselves as calendar clients and sync tools read them: DTSTAMP and
// LAST-MODIFIED become `now` in UTC, SEQUENCE goes one up when the item's times move; every
// other line stays as it was.
//
// The file with the to-do marked completed. A repeating to-do instead moves on to the next
// instance of its recurrence set and stays open (its DTSTART and DUE, the COUNT left, the extra
// dates not yet checked off; see TodoCompletion); it is completed when the set has no further
// instance. Nothing when the file holds no such to-do.
std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now);
// The file with the event's start and end replaced (its DURATION instead of an end when
// it has one).
std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay, const QDateTime& now);
}
