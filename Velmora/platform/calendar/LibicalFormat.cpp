/*
 * Passes the calls of the calendar's format interface on to the IcsFile functions of the same
 * names and gives their results back unaltered. The object keeps no state between calls; what one
 * call learns reaches the next only through the Document or the bytes the caller hands over. The
 * exported factory sets up the log and creates the object.
 */
#include "platform/calendar/LibicalFormat.h"

#include "platform/calendar/IcsLog.h"

// The Document from here is what occurrences, event, openTodos and completedTodos take, so those
// need a successful parse first; reach and eventsNear work on the raw bytes.
std::optional<IcsFile::Document> LibicalFormat::parsed(const QByteArray& bytes) const {
    return IcsFile::parsed(bytes);
}

std::optional<IcsFile::Reach> LibicalFormat::reach(const QByteArray& bytes) const {
    return IcsFile::reach(bytes);
}

std::optional<QByteArray> LibicalFormat::eventsNear(const QByteArray& bytes, QDate from, QDate to) const {
    return IcsFile::eventsNear(bytes, from, to);
}

IcsFile::Occurrences LibicalFormat::occurrences(const IcsFile::Document& file, const QDateTime& from,
                                                const QDateTime& to, const QTimeZone& zone) const {
    return IcsFile::occurrences(file, from, to, zone);
}

std::optional<CalendarEvent> LibicalFormat::event(const IcsFile::Document& file, const QString& uid,
                                                  const QTimeZone& zone) const {
    return IcsFile::event(file, uid, zone);
}

QList<Reminder> LibicalFormat::openTodos(const IcsFile::Document& file, const QTimeZone& zone) const {
    return IcsFile::openTodos(file, zone);
}

QList<Reminder> LibicalFormat::completedTodos(const IcsFile::Document& file) const {
    return IcsFile::completedTodos(file);
}

QByteArray LibicalFormat::newEvent(const QString& uid, const QString& title, const QString& location,
                                   const QDateTime& start, const QDateTime& end, bool allDay,
                                   const QDateTime& now) const {
    return IcsFile::newEvent(uid, title, location, start, end, allDay, now);
}

QByteArray LibicalFormat::newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                                  const QDateTime& now, const std::optional<QDateTime>& alarm) const {
    return IcsFile::newTodo(uid, title, due, now, alarm);
}

std::optional<QByteArray> LibicalFormat::completed(const QByteArray& bytes, const QString& uid,
                                                   const QDateTime& now) const {
    return IcsFile::completed(bytes, uid, now);
}

std::optional<QByteArray> LibicalFormat::moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                               const QDateTime& end, bool allDay, const QDateTime& now) const {
    return IcsFile::moved(bytes, uid, start, end, allDay, now);
}

// The module's factory: the one format of the process (CalendarStore keeps it), its lines
// sent to the app's calendar log.
extern "C" Q_DECL_EXPORT IcsFormat* velmoraIcsFormat(IcsFormat::Warn warn) {
    // Set before the object is handed out, so that the lines of its very first call already have
    // their target.
    IcsLog::sendTo(warn);
    // Returned as a bare pointer through a C-linkage function: ownership passes to the caller, and
    // nothing in this module keeps a copy.
    return new LibicalFormat;
}
