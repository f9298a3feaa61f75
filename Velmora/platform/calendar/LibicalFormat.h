/*
 * Declares the calendar format that is backed by libical through IcsFile. A file's bytes are
 * parsed into a Document, the listing and lookup methods read that Document, and the others take
 * or return file contents as bytes.
 */
#pragma once

#include "platform/calendar/IcsFormat.h"

// IcsFile behind the calendar's interface, built into the calendar module (CalendarStore loads it).
class LibicalFormat final : public IcsFormat {
public:
    // The methods are const and the class has no fields, so a call leaves nothing behind in the
    // object for the next one.
    std::optional<IcsFile::Document> parsed(const QByteArray& bytes) const override;
    std::optional<IcsFile::Reach> reach(const QByteArray& bytes) const override;
    std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to) const override;
    IcsFile::Occurrences occurrences(const IcsFile::Document& file, const QDateTime& from, const QDateTime& to,
                                     const QTimeZone& zone) const override;
    std::optional<CalendarEvent> event(const IcsFile::Document& file, const QString& uid,
                                       const QTimeZone& zone) const override;
    QList<Reminder> openTodos(const IcsFile::Document& file, const QTimeZone& zone) const override;
    QList<Reminder> completedTodos(const IcsFile::Document& file) const override;
    QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                        const QDateTime& end, bool allDay, const QDateTime& now) const override;
    QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                       const QDateTime& now, const std::optional<QDateTime>& alarm) const override;
    // Gives the new content of the file, or nothing; the bytes passed in stay as they are, and
    // storing the result is up to the caller.
    std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid,
                                        const QDateTime& now) const override;
    std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                    const QDateTime& end, bool allDay, const QDateTime& now) const override;
};
