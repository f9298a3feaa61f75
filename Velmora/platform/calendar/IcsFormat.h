#pragma once

#include "platform/calendar/IcsFile.h"

// The calendar's files read and written with libical (IcsFile), made by the calendar module
// (LibicalFormat), so that a process maps libical only once it reads or writes a calendar
// file. Every call is IcsFile's; inline throughout: the module links none of the app's code.
class IcsFormat {
public:
    // How the module logs about single files: the app's warnCalendarOnce, so that a line
    // comes once per process however many copies of the calendar's code it holds.
    using Warn = void (*)(const QString& key, const QString& message);
    // The module's factory: a format that logs through `warn`, owned by the caller.
    using Factory = IcsFormat* (*)(Warn warn);

    virtual ~IcsFormat() = default;

    virtual std::optional<IcsFile::Document> parsed(const QByteArray& bytes) const = 0;
    virtual std::optional<IcsFile::Reach> reach(const QByteArray& bytes) const = 0;
    virtual std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to) const = 0;
    virtual IcsFile::Occurrences occurrences(const IcsFile::Document& file, const QDateTime& from,
                                             const QDateTime& to, const QTimeZone& zone) const = 0;
    virtual std::optional<CalendarEvent> event(const IcsFile::Document& file, const QString& uid,
                                               const QTimeZone& zone) const = 0;
    virtual QList<Reminder> openTodos(const IcsFile::Document& file, const QTimeZone& zone) const = 0;
    virtual QList<Reminder> completedTodos(const IcsFile::Document& file) const = 0;
    virtual QByteArray newEvent(const QString& uid, const QString& title, const QString& location,
                                const QDateTime& start, const QDateTime& end, bool allDay,
                                const QDateTime& now) const = 0;
    virtual QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                               const QDateTime& now, const std::optional<QDateTime>& alarm) const = 0;
    virtual std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid,
                                                const QDateTime& now) const = 0;
    virtual std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                            const QDateTime& end, bool allDay, const QDateTime& now) const = 0;
};
