#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// An item of the calendar folder: its collection (the sub-folder's name) and its UID.
struct CalendarItemID {
    QString collection;
    QString uid;

    bool operator==(const CalendarItemID&) const = default;
};

// A calendar or a reminder list: one sub-folder of the calendar folder.
struct CalendarCollection {
    QString id;     // the folder's name
    QString title;  // the display name
    bool holdsEvents = false;
    bool holdsTodos = false;

    bool operator==(const CalendarCollection&) const = default;
};

// One occurrence of an event. An all-day event starts at the start of its first day and
// ends at the start of the day after its last.
struct CalendarEvent {
    CalendarItemID id;
    QString title;
    QString location;
    QString calendarTitle;
    QDateTime start;
    QDateTime end;
    bool allDay = false;

    bool operator==(const CalendarEvent&) const = default;
};

// A to-do. A due date without a time of day is the start of that day.
struct Reminder {
    CalendarItemID id;
    std::optional<QString> title;
    QString listTitle;
    std::optional<QDateTime> due;
    bool dueHasTime = false;
    // A new reminder's alarm where it goes off before it is due; none otherwise and when read.
    std::optional<QDateTime> alarm;

    bool operator==(const Reminder&) const = default;
};
