/*
 * Routes the calendar file operations to the code that carries them out, and chooses between two
 * readers. A file goes to the cheap plain to-do reader first and to libical only if that declines,
 * so a parsed Document holds either plainTodos or root. The queries on a Document branch on which
 * of the two is set. Creating and changing files works on bytes and needs no Document.
 */
#include "platform/calendar/IcsFile.h"

#include "platform/calendar/EventOccurrences.h"
#include "platform/calendar/FileReach.h"
#include "platform/calendar/IcalTree.h"
#include "platform/calendar/ItemEditor.h"
#include "platform/calendar/NewItems.h"
#include "platform/calendar/PlainTodos.h"
#include "platform/calendar/TodoCompletion.h"
#include "platform/calendar/TodoReader.h"

#include <QSet>
#include <libical/ical.h>

using namespace Qt::Literals::StringLiterals;
using namespace IcalTree;

namespace IcsFile {

std::optional<Document> parsed(const QByteArray& bytes) {
    if (std::optional<PlainTodos::File> plain = PlainTodos::read(bytes)) {
        // Copied out first, because the next line moves the plain file away.
        const IcsFile::Summary summary = plain->summary;
        return Document{nullptr, summary, std::make_shared<const PlainTodos::File>(std::move(*plain))};
    }
    Component root = parse(bytes);
    if (!root)
        return std::nullopt;
    Summary summary;
    const QList<Placed> events = componentsOf(root.get(), ICAL_VEVENT_COMPONENT);
    const QList<Placed> todos = componentsOf(root.get(), ICAL_VTODO_COMPONENT);
    // Items without a UID count here, though they add nothing to the list of UIDs.
    summary.holdsEvents = !events.isEmpty();
    summary.holdsTodos = !todos.isEmpty();
    // A file exported whole holds tens of thousands of items: UIDs seen are looked up in a set.
    QSet<QString> seen;
    // Events come before to-dos in the list of UIDs. An overridden instance shares the UID of its
    // series, so a series with two overrides still gives one entry.
    for (const Placed& item : events + todos) {
        const QString uid = propertyText(item.component, ICAL_UID_PROPERTY).value_or(QString());
        if (!uid.isEmpty() && !seen.contains(uid)) {
            seen.insert(uid);
            summary.uids.append(uid);
        }
    }
    // The first calendar that names itself names the file.
    for (icalcomponent* calendar : calendarsOf(root.get()))
        for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY);
             p && summary.calendarName.isEmpty(); p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY))
            if (text(icalproperty_get_x_name(p)) == u"X-WR-CALNAME"_s)
                summary.calendarName = text(icalproperty_get_x(p));
    return Document{std::shared_ptr<icalcomponent>(root.release(), ComponentFree()), summary};
}

std::optional<Reach> reach(const QByteArray& bytes) {
    return FileReach::reach(bytes);
}

std::optional<QByteArray> eventsNear(const QByteArray& bytes, QDate from, QDate to) {
    return FileReach::eventsNear(bytes, from, to);
}

// A file of plain to-dos holds no event.
Occurrences occurrences(const Document& file, const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    // root is null for plain to-dos, so it is tested before anything reads the tree.
    return file.root ? EventOccurrences::occurrences(file.root.get(), from, to, zone) : Occurrences{};
}

std::optional<CalendarEvent> event(const Document& file, const QString& uid, const QTimeZone& zone) {
    return file.root ? EventOccurrences::event(file.root.get(), uid, zone) : std::nullopt;
}

QList<Reminder> openTodos(const Document& file, const QTimeZone& zone) {
    return file.plainTodos ? PlainTodos::openTodos(*file.plainTodos, zone) : TodoReader::openTodos(file.root.get(), zone);
}

QList<Reminder> completedTodos(const Document& file) {
    return file.plainTodos ? PlainTodos::completedTodos(*file.plainTodos) : TodoReader::completedTodos(file.root.get());
}

QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now) {
    return NewItems::newEvent(uid, title, location, start, end, allDay, now);
}

QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now, const std::optional<QDateTime>& alarm) {
    return NewItems::newTodo(uid, title, due, now, alarm);
}

// Takes the file's bytes, not a Document: the result is the file's new text, and nothing for the
// caller to write when it is empty.
std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    return TodoCompletion::completed(bytes, uid, now);
}

std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay, const QDateTime& now) {
    return ItemEditor::moved(bytes, uid, start, end, allDay, now);
}

}
