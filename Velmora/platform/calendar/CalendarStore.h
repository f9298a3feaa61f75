#pragma once

#include "platform/calendar/CalendarItems.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <utility>

// The user's calendars and reminder lists as a vdir, the layout khal, todoman and
// vdirsyncer share: a root folder with one sub-folder per calendar or list (its name in a
// `displayname` file or the items' X-WR-CALNAME) and one .ics file per item, named by its
// UID. Every call looks at the folder afresh and blocks, so callers run it on a worker
// thread; a file is parsed again only when its modification or change time, size or inode
// changed. A file that does not parse, or is no regular file, is skipped (with one line per
// run of the app in the calendar log) and never written. Links are followed for reading where
// their target lies in the root; nothing is written through a link. A file is changed under
// an advisory lock, so changes of two processes to one file both land.
//
// The root is the setting `calendarFolder`, else ~/.local/share/calendars. New events go to
// the calendar the setting `defaultEventCalendar` names, new reminders to the list
// `defaultReminderList` names (a folder or display name), else to the first collection
// holding events or to-dos, else to the first empty one (no .ics file at all); reminders last
// of all to the default calendar (todoman and khal read to-dos in any collection). Unless
// the setting names it, a collection with a file that cannot be read is never chosen. A root
// without any sub-folder gets a calendar and a reminder list, as a new user's would be set up.
class CalendarStore {
public:
    static const QString folderKey;
    static const QString eventCalendarKey;
    static const QString reminderListKey;

    CalendarStore(QString root, QTimeZone zone);
    // The configured root in the user's time zone.
    static CalendarStore configured(const QTimeZone& zone);
    static QString configuredFolder();

    QString root() const { return m_root; }
    bool exists() const;
    // The root folder exists and may be read and written.
    bool accessible() const;
    // The disk that holds the collection (the root folder for none) has next to no room left:
    // why a write failed.
    bool diskFull(const QString& collection) const;

    QList<CalendarCollection> collections() const;
    // The collections that hold to-dos or nothing yet.
    QList<CalendarCollection> reminderLists() const;
    std::optional<CalendarCollection> defaultCalendar() const;
    std::optional<CalendarCollection> defaultReminderList() const;
    // In a root without any sub-folder, the folders `calendar` and `reminders` with these
    // display names, made the default calendar and list in the settings.
    void createFirstCollections(const QString& calendarTitle, const QString& listTitle) const;

    struct Agenda {
        QList<CalendarEvent> events;
        // .ics files that do not parse, or with an event near the asked days that cannot be read
        qsizetype skippedFiles = 0;
    };
    // The occurrences overlapping [from, to), in folder and file order.
    Agenda agenda(const QDateTime& from, const QDateTime& to) const;
    QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to) const;
    std::optional<CalendarEvent> event(const CalendarItemID& id) const;
    // Saved in the default calendar; nothing when there is none or writing fails.
    std::optional<CalendarEvent> addEvent(const QString& title, const QString& location, const QDateTime& start,
                                          const QDateTime& end, bool allDay, const QDateTime& now) const;
    bool moveEvent(const CalendarItemID& id, const QDateTime& start, const QDateTime& end, bool allDay,
                   const QDateTime& now) const;

    struct Reminders {
        QList<Reminder> items;
        // .ics files of the collections looked at that could not be read: any of them may hold to-dos
        qsizetype skippedFiles = 0;
    };
    // The open to-dos of one list, or of all lists.
    Reminders openReminders(const std::optional<QString>& listID) const;
    // The completed to-dos of one list, or of all lists (their titles; no due dates).
    Reminders completedReminders(const std::optional<QString>& listID) const;
    // Saved in `listID`, else the default list; nothing when there is none or writing fails.
    // The alarm goes off when the reminder is due, or at `alarm` where it is given.
    std::optional<Reminder> addReminder(const QString& title, const std::optional<QString>& listID,
                                        const std::optional<QDateTime>& due, const QDateTime& now,
                                        const std::optional<QDateTime>& alarm = std::nullopt) const;
    bool complete(const CalendarItemID& id, const QDateTime& now) const;

private:
    struct Item;
    struct Folder;
    // Every collection with its items; with asked days (first and last), only the items that
    // may lie on them.
    QList<Folder> scan(const std::optional<std::pair<QDate, QDate>>& asked = std::nullopt) const;
    std::optional<Item> itemOf(const QList<Folder>& folders, const CalendarItemID& id) const;
    std::optional<CalendarCollection> defaultCollection(const QList<Folder>& folders, const QString& key,
                                                        bool events) const;
    Reminders reminders(const std::optional<QString>& listID,
                        const std::function<QList<Reminder>(const Item& item)>& read) const;
    std::optional<QString> writeNew(const QString& collection, const QString& uid, const QByteArray& bytes) const;
    bool rewrite(const Item& item, const std::function<std::optional<QByteArray>(const QByteArray&)>& edit) const;

    QString m_root;
    QTimeZone m_zone;
};
