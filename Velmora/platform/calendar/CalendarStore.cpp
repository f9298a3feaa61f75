#include "platform/calendar/CalendarStore.h"

#include "platform/calendar/IcsFile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

const QString CalendarStore::folderKey = u"calendarFolder"_s;
const QString CalendarStore::eventCalendarKey = u"defaultEventCalendar"_s;
const QString CalendarStore::reminderListKey = u"defaultReminderList"_s;

namespace {

constexpr qint64 largestItem = qint64(8) * 1024 * 1024;

QStringList collectionFolders(const QString& root) {
    QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    names.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    return names;
}

QString displayName(const QString& folder) {
    const FileRead read = AtomicFile::read(QDir(folder).filePath(u"displayname"_s), 64 * 1024);
    return read.status == ReadStatus::read ? QString::fromUtf8(read.bytes).trimmed() : QString();
}

}

CalendarStore::CalendarStore(QString root, QTimeZone zone) : m_root(std::move(root)), m_zone(std::move(zone)) {}

CalendarStore CalendarStore::configured(const QTimeZone& zone) {
    return CalendarStore(configuredFolder(), zone);
}

QString CalendarStore::configuredFolder() {
    const QString configured = UserDefaults::open()->value(folderKey).toString();
    if (!configured.isEmpty())
        return configured;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"calendars"_s);
}

bool CalendarStore::accessible() const {
    const QFileInfo info(m_root);
    return info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable();
}

QList<CalendarStore::Item> CalendarStore::items(const QString& collection) const {
    QList<Item> found;
    const QDir folder(QDir(m_root).filePath(collection));
    for (const QString& name : folder.entryList({u"*.ics"_s}, QDir::Files | QDir::Readable, QDir::Name)) {
        const QString path = folder.filePath(name);
        const FileRead read = AtomicFile::read(path, largestItem);
        if (read.status != ReadStatus::read || !IcsFile::summary(read.bytes).parsed) {
            qWarning().noquote() << "Calendar: skipping" << path << "(it does not parse)";
            continue;
        }
        found.append({path, read.bytes});
    }
    return found;
}

QList<CalendarCollection> CalendarStore::collections() const {
    QList<CalendarCollection> found;
    for (const QString& id : collectionFolders(m_root)) {
        CalendarCollection collection{.id = id, .title = displayName(QDir(m_root).filePath(id))};
        for (const Item& item : items(id)) {
            const IcsFile::Summary summary = IcsFile::summary(item.bytes);
            collection.holdsEvents = collection.holdsEvents || summary.holdsEvents;
            collection.holdsTodos = collection.holdsTodos || summary.holdsTodos;
            if (collection.title.isEmpty())
                collection.title = summary.calendarName;
        }
        if (collection.title.isEmpty())
            collection.title = id;
        found.append(collection);
    }
    return found;
}

QList<CalendarCollection> CalendarStore::reminderLists() const {
    QList<CalendarCollection> lists = collections();
    lists.removeIf([](const CalendarCollection& c) { return c.holdsEvents && !c.holdsTodos; });
    return lists;
}

std::optional<CalendarCollection> CalendarStore::defaultCollection(const QString& key, bool events) const {
    const QList<CalendarCollection> all = collections();
    const QString wanted = UserDefaults::open()->value(key).toString();
    const auto pick = [&](const std::function<bool(const CalendarCollection&)>& test) -> std::optional<CalendarCollection> {
        const auto found = std::find_if(all.begin(), all.end(), test);
        return found == all.end() ? std::nullopt : std::optional(*found);
    };
    if (!wanted.isEmpty())
        if (auto named = pick([&](const CalendarCollection& c) { return c.id == wanted || c.title == wanted; }))
            return named;
    if (auto holding = pick([&](const CalendarCollection& c) { return events ? c.holdsEvents : c.holdsTodos; }))
        return holding;
    return pick([](const CalendarCollection& c) { return !c.holdsEvents && !c.holdsTodos; });
}

std::optional<CalendarCollection> CalendarStore::defaultCalendar() const {
    return defaultCollection(eventCalendarKey, true);
}

std::optional<CalendarCollection> CalendarStore::defaultReminderList() const {
    return defaultCollection(reminderListKey, false);
}

QList<CalendarEvent> CalendarStore::events(const QDateTime& from, const QDateTime& to) const {
    QList<CalendarEvent> found;
    for (const CalendarCollection& collection : collections()) {
        for (const Item& item : items(collection.id)) {
            for (CalendarEvent event : IcsFile::occurrences(item.bytes, from, to, m_zone)) {
                event.id.collection = collection.id;
                event.calendarTitle = collection.title;
                found.append(event);
            }
        }
    }
    return found;
}

std::optional<CalendarStore::Item> CalendarStore::itemOf(const CalendarItemID& id) const {
    if (id.collection.isEmpty() || id.collection.contains(u'/') || id.collection.startsWith(u'.'))
        return std::nullopt;
    for (const Item& item : items(id.collection))
        if (IcsFile::summary(item.bytes).uids.contains(id.uid))
            return item;
    return std::nullopt;
}

std::optional<CalendarEvent> CalendarStore::event(const CalendarItemID& id) const {
    const std::optional<Item> item = itemOf(id);
    if (!item)
        return std::nullopt;
    std::optional<CalendarEvent> found = IcsFile::event(item->bytes, id.uid, m_zone);
    if (found) {
        found->id = id;
        found->calendarTitle = displayName(QDir(m_root).filePath(id.collection));
        if (found->calendarTitle.isEmpty())
            for (const CalendarCollection& collection : collections())
                if (collection.id == id.collection)
                    found->calendarTitle = collection.title;
    }
    return found;
}

std::optional<QString> CalendarStore::writeNew(const QString& collection, const QString& uid,
                                               const QByteArray& bytes) const {
    const QString path = QDir(QDir(m_root).filePath(collection)).filePath(uid + u".ics"_s);
    if (QFileInfo::exists(path) || !AtomicFile::write(path, bytes).ok)
        return std::nullopt;
    return path;
}

std::optional<CalendarEvent> CalendarStore::addEvent(const QString& title, const QString& location,
                                                     const QDateTime& start, const QDateTime& end, bool allDay,
                                                     const QDateTime& now) const {
    const std::optional<CalendarCollection> calendar = defaultCalendar();
    if (!calendar)
        return std::nullopt;
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!writeNew(calendar->id, uid, IcsFile::newEvent(uid, title, location, start, end, allDay, now)))
        return std::nullopt;
    return CalendarEvent{.id = {calendar->id, uid},
                         .title = title,
                         .location = location,
                         .calendarTitle = calendar->title,
                         .start = start,
                         .end = end,
                         .allDay = allDay};
}

bool CalendarStore::rewrite(const Item& item, const std::optional<QByteArray>& edited) const {
    return edited && IcsFile::summary(*edited).parsed && AtomicFile::write(item.path, *edited).ok;
}

bool CalendarStore::moveEvent(const CalendarItemID& id, const QDateTime& start, const QDateTime& end,
                              bool allDay) const {
    const std::optional<Item> item = itemOf(id);
    return item && rewrite(*item, IcsFile::moved(item->bytes, id.uid, start, end, allDay));
}

QList<Reminder> CalendarStore::openReminders(const std::optional<QString>& listID) const {
    QList<Reminder> found;
    for (const CalendarCollection& list : reminderLists()) {
        if (listID && list.id != *listID)
            continue;
        for (const Item& item : items(list.id)) {
            for (Reminder reminder : IcsFile::openTodos(item.bytes, m_zone)) {
                reminder.id.collection = list.id;
                reminder.listTitle = list.title;
                found.append(reminder);
            }
        }
    }
    return found;
}

std::optional<Reminder> CalendarStore::addReminder(const QString& title, const std::optional<QString>& listID,
                                                   const std::optional<QDateTime>& due, const QDateTime& now) const {
    std::optional<CalendarCollection> list;
    for (const CalendarCollection& collection : collections())
        if (listID && collection.id == *listID)
            list = collection;
    if (!list)
        list = defaultReminderList();
    if (!list)
        return std::nullopt;
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!writeNew(list->id, uid, IcsFile::newTodo(uid, title, due, now)))
        return std::nullopt;
    return Reminder{.id = {list->id, uid}, .title = title, .listTitle = list->title, .due = due, .dueHasTime = due.has_value()};
}

bool CalendarStore::complete(const CalendarItemID& id, const QDateTime& now) const {
    const std::optional<Item> item = itemOf(id);
    return item && rewrite(*item, IcsFile::completed(item->bytes, id.uid, now));
}
