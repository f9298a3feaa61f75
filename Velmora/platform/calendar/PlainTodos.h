#pragma once

#include "platform/calendar/CalendarItems.h"
#include "platform/calendar/IcsFile.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>

// The to-dos of a file read from its text alone, as TodoReader reads them from libical's
// tree: parsing every file with libical was a third of what a to-do list cost. Only a file
// that shows its to-dos plainly is read so: one calendar holding to-dos (and time zones) alone,
// none of them repeating or overriding an instance (no RRULE, RDATE, EXDATE, EXRULE or
// RECURRENCE-ID), each written in forms libical surely reads the same way. Any other file is
// left to libical.
namespace PlainTodos {

// A DUE as written: a date, or a time of day, in UTC, in a zone the system knows by the TZID's
// name, or floating.
struct Due {
    QDate date;
    std::optional<QTime> clock;  // none: a date
    bool utc = false;
    QString tzid;  // empty: UTC or floating
};

struct Todo {
    QString uid;
    std::optional<QString> title;
    bool completed = false;
    bool cancelled = false;
    std::optional<Due> due;
};

struct File {
    IcsFile::Summary summary;
    QList<Todo> todos;
};

// Nothing when the text does not show the file's to-dos plainly.
std::optional<File> read(const QByteArray& bytes);
// As TodoReader::openTodos and TodoReader::completedTodos give them.
QList<Reminder> openTodos(const File& file, const QTimeZone& zone);
QList<Reminder> completedTodos(const File& file);
}
