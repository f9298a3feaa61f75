#include "platform/calendar/CalendarStore.h"

#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/IcsFormat.h"
#include "platform/calendar/ItemLock.h"
#include "platform/process/ModuleLoader.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <tuple>
#include <dirent.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

const QString CalendarStore::folderKey = u"calendarFolder"_s;
const QString CalendarStore::eventCalendarKey = u"defaultEventCalendar"_s;
const QString CalendarStore::reminderListKey = u"defaultReminderList"_s;

namespace {

constexpr qint64 largestItem = qint64(8) * 1024 * 1024;
// A write killed before its rename leaves its temporary file; one this old is no write in progress.
constexpr qint64 leftoverAgeSeconds = 60;
// Below this much free space a failed write is put down to a full disk.
constexpr qint64 diskSlack = 64 * 1024;

// libical's components are not safe to read from two threads: every call holds this lock.
QMutex& storeLock() {
    static QMutex lock;
    return lock;
}

// What reads and writes the files: libical and the code over it are a module of their own,
// loaded with the first file read or written, so that a process that reads no calendar maps
// no libical. Null without the module: then no file can be read and none is written. Kept as
// long as the process, like the documents it made.
const IcsFormat* icsFormat() {
    static const IcsFormat* const format = [] {
        const auto make = ModuleLoader::factory<IcsFormat::Factory>(u"velmora-calendar"_s, "velmoraIcsFormat");
        return make ? make(&warnCalendarOnce) : nullptr;
    }();
    return format;
}

// A file rewritten in place with its size and modification time kept still changes its change time.
struct Stamp {
    qint64 modified = 0;  // ns
    qint64 changed = 0;   // ns
    qint64 size = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
};

// A file as last seen: parsed, or only its reach read when an agenda could pass it by.
// The first and last day an agenda asks for.
using Days = std::pair<QDate, QDate>;

struct Parsed {
    Stamp stamp;
    std::shared_ptr<const IcsFile::Document> document;  // null when the file does not parse
    bool parsed = true;
    std::optional<IcsFile::Reach> reach;
    std::optional<Days> onlyFor;  // the document holds only the events that may lie on these days
};

struct Found {
    std::shared_ptr<const IcsFile::Document> document;
    bool outOfReach = false;  // left unparsed: none of its events can touch the asked days
    bool gone = false;        // renamed or deleted before it was read
    std::optional<IcsFile::Reach> reach;
};

bool outOfReach(const std::optional<IcsFile::Reach>& reach, const std::optional<Days>& asked) {
    return asked && reach && !reach->touches(asked->first, asked->second);
}

// The threads that look at a folder's files side by side. The scan waits for them and itself
// runs on a worker: on the workers' own pool, with one thread (one processor), the looks would
// wait behind the scan for good. Never torn down, as the workers are not.
QThreadPool* lookers() {
    static auto* const pool = new QThreadPool;
    return pool;
}

// The files parsed so far, kept between calls until they change or leave the folder. Never
// torn down: freeing thousands of parsed files would only delay the process's exit.
QHash<QString, Parsed>& parsedFiles() {
    static auto& files = *new QHash<QString, Parsed>;
    return files;
}

void reportSkipped(const QString& path, const QString& reason) {
    static QSet<QString> reported;
    if (reported.contains(path))
        return;
    reported.insert(path);
    qCWarning(calendarLog).noquote() << "Calendar: skipping" << path << u"(%1)"_s.arg(reason);
}

// Only the temporary files of the app's own writes go: their mark is in no name a user gives
// a file, unlike "x.ics.backup" or "x.ics.a1b2c3".
void removeLeftovers(const QDir& folder) {
    static QSet<QString> cleaned;
    if (cleaned.contains(folder.absolutePath()))
        return;
    cleaned.insert(folder.absolutePath());
    const QString mark = QString::fromLatin1(AtomicFile::temporaryMark);
    static const QRegularExpression leftover(u"^.+\\.ics"_s + QRegularExpression::escape(mark) + u"[A-Za-z0-9]{6}$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-leftoverAgeSeconds);
    // Names without the mark go first, undecoded, so the calendar's own files are not looked at one by one.
    DIR* dir = ::opendir(QFile::encodeName(folder.path()).constData());
    if (!dir)
        return;
    QStringList candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !::strcasestr(entry->d_name, AtomicFile::temporaryMark))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (leftover.match(name).hasMatch())
            candidates.append(folder.filePath(name));
    }
    ::closedir(dir);
    for (const QString& path : candidates) {
        const QFileInfo file(path);
        if (file.isFile() && !file.isSymLink() && file.lastModified() < old)
            QFile::remove(path);
    }
}

bool inside(const QString& canonicalPath, const QString& canonicalRoot) {
    return !canonicalPath.isEmpty() && canonicalPath.startsWith(canonicalRoot + u'/');
}

// A link is followed only to a target within the root.
std::optional<bool> linkedWithin(const QString& path, const QString& canonicalRoot) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return false;
    if (!inside(info.canonicalFilePath(), canonicalRoot))
        return std::nullopt;
    return true;
}

struct Entry {
    QString name;
    bool link = false;
};

// The .ics files of a folder in name order, told apart from links by the listing alone:
// a stat per file is what the agenda of a large folder spends its time on.
QList<Entry> icsEntries(const QString& folder) {
    QList<Entry> found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(u'.') || !name.endsWith(u".ics"_s, Qt::CaseInsensitive) || entry->d_type == DT_DIR)
            continue;
        const bool link = entry->d_type == DT_LNK ||
                          (entry->d_type == DT_UNKNOWN && QFileInfo(QDir(folder).filePath(name)).isSymLink());
        found.append({name, link});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return found;
}

struct FileStatus {
    std::optional<Stamp> stamp;  // nothing when it is no regular file
    bool gone = false;           // renamed or deleted since the folder was listed
};

FileStatus statusOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {std::nullopt, errno == ENOENT};
    if (!S_ISREG(status.st_mode))
        return {};
    return {Stamp{qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                  qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec, qint64(status.st_size),
                  quint64(status.st_ino), quint64(status.st_dev)}};
}

// One file of a folder as looked at before parsing, which threads can do side by side.
struct Look {
    QString path;
    std::optional<bool> linked;  // nothing when it links out of the calendar folder
    std::optional<Stamp> stamp;  // nothing when it is no regular file
    bool gone = false;           // renamed or deleted while the folder was looked at: no file to count
    bool known = false;          // the cache holds what an answer needs
    std::optional<FileRead> read;
    std::optional<IcsFile::Reach> reach;
    // Parsed beside the others when read ahead and within reach; null inside when it does not parse.
    std::optional<std::shared_ptr<const IcsFile::Document>> document;
};

// Files up to this size are read ahead and their reach taken; larger ones are read when parsed.
constexpr qsizetype largestReadAhead = 256 * 1024;

bool knownEnough(const QString& path, const Stamp& stamp, const std::optional<Days>& asked) {
    const auto cached = parsedFiles().constFind(path);
    return cached != parsedFiles().cend() && cached->stamp == stamp &&
           ((cached->parsed && (!cached->onlyFor || cached->onlyFor == asked)) || outOfReach(cached->reach, asked));
}

std::shared_ptr<const IcsFile::Document> parsedDocument(const QByteArray& bytes) {
    const IcsFormat* format = icsFormat();
    std::optional<IcsFile::Document> parsed = format ? format->parsed(bytes) : std::nullopt;
    return parsed ? std::make_shared<const IcsFile::Document>(std::move(*parsed)) : nullptr;
}

// Parsing is most of an agenda's first question: with `asked` days, a file whose text shows
// that its events lie elsewhere is only read, and that is remembered with the file. The others
// read ahead are parsed here too, side by side: each thread parses files of its own.
Look lookAt(const QString& path, bool link, const QString& canonicalRoot, const std::optional<Days>& asked) {
    Look look{.path = path, .linked = link ? linkedWithin(path, canonicalRoot) : std::optional(false)};
    const FileStatus status = look.linked ? statusOf(path) : FileStatus{};
    look.stamp = status.stamp;
    look.gone = status.gone;
    look.known = look.stamp && knownEnough(path, *look.stamp, asked);
    if (!look.stamp || look.known)
        return look;
    // A large file is parsed whatever its days, and read only then: its text is not worth
    // another pass, nor its bytes another copy.
    if (look.stamp->size > largestReadAhead) {
        look.read = FileRead{ReadStatus::read, {}, {}};
        return look;
    }
    look.read = AtomicFile::read(path, largestItem);
    look.gone = look.read->status == ReadStatus::missing;
    if (look.read->bytes.size() > largestReadAhead)
        look.read->bytes.clear();
    else if (look.read->status == ReadStatus::read && icsFormat())
        look.reach = icsFormat()->reach(look.read->bytes);
    if (outOfReach(look.reach, asked))
        look.read->bytes.clear();
    else if (look.read->status == ReadStatus::read && !look.read->bytes.isEmpty())
        look.document = parsedDocument(look.read->bytes);
    return look;
}

Found settle(const Look& look, const std::optional<Days>& asked, QHash<QString, Parsed>& seen) {
    if (look.known) {
        const Parsed& cached = *parsedFiles().constFind(look.path);
        seen.insert(look.path, cached);
        return {cached.document, !cached.parsed, false, cached.reach};
    }
    if (look.read->status != ReadStatus::read) {
        seen.insert(look.path, {*look.stamp, nullptr});
        return {};
    }
    if (outOfReach(look.reach, asked)) {
        seen.insert(look.path, {*look.stamp, nullptr, false, look.reach});
        return {nullptr, true};
    }
    if (look.document) {
        seen.insert(look.path, {*look.stamp, *look.document, true, look.reach});
        return {*look.document, false, false, look.reach};
    }
    const FileRead read = look.read->bytes.isEmpty() ? AtomicFile::read(look.path, largestItem) : *look.read;
    if (read.status == ReadStatus::missing)
        return {.gone = true};
    // An agenda parses of a large file only the events that may lie on its days.
    const std::optional<QByteArray> near =
        asked && read.bytes.size() > largestReadAhead && icsFormat()
            ? icsFormat()->eventsNear(read.bytes, asked->first, asked->second)
            : std::nullopt;
    const std::shared_ptr<const IcsFile::Document> document = parsedDocument(near.value_or(read.bytes));
    seen.insert(look.path, {*look.stamp, document, true, look.reach, near ? asked : std::nullopt});
    return {document, false, false, look.reach};
}

QString displayName(const QString& folder) {
    const FileRead read = AtomicFile::read(QDir(folder).filePath(u"displayname"_s), 64 * 1024);
    return read.status == ReadStatus::read ? QString::fromUtf8(read.bytes).trimmed() : QString();
}

}

struct CalendarStore::Item {
    QString path;
    // Made by the format, which is therefore there to read it.
    std::shared_ptr<const IcsFile::Document> document;
    bool linked = false;
    std::optional<IcsFile::Reach> reach;
};

struct CalendarStore::Folder {
    CalendarCollection collection;
    QList<Item> items;
    qsizetype skipped = 0;
    bool linked = false;
};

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

bool CalendarStore::exists() const {
    return QFileInfo::exists(m_root);
}

bool CalendarStore::diskFull(const QString& collection) const {
    const QStorageInfo disk(QDir(m_root).filePath(collection));
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < diskSlack;
}

bool CalendarStore::accessible() const {
    const QFileInfo info(m_root);
    return info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable();
}

QList<CalendarStore::Folder> CalendarStore::scan(const std::optional<Days>& asked) const {
    QList<Folder> folders;
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    QHash<QString, Parsed> seen;
    QStringList ids = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    ids.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    for (const QString& id : ids) {
        const QString path = QDir(m_root).filePath(id);
        const std::optional<bool> linkedFolder = linkedWithin(path, canonicalRoot);
        if (!linkedFolder)
            continue;
        Folder folder{.collection = {.id = id, .title = displayName(path)}, .linked = *linkedFolder};
        const QDir dir(path);
        if (!folder.linked)
            removeLeftovers(dir);
        // Looking at thousands of files is mostly waiting on the system: done side by side.
        const QList<Look> looks = QtConcurrent::blockingMapped(lookers(), icsEntries(path), [&](const Entry& entry) {
            return lookAt(dir.filePath(entry.name), entry.link, canonicalRoot, asked);
        });
        for (const Look& look : looks) {
            // A file left unparsed names no calendar, so the folder's title stays as it would be.
            const Found found = look.gone ? Found{.gone = true} : look.stamp ? settle(look, asked, seen) : Found{};
            if (found.outOfReach || found.gone)
                continue;
            std::shared_ptr<const IcsFile::Document> document = found.document;
            if (!document) {
                reportSkipped(look.path, !look.linked  ? u"it links out of the calendar folder"_s
                                         : !look.stamp  ? u"it is no regular file"_s
                                         : !icsFormat() ? u"the calendar module is missing"_s
                                                        : u"it does not parse"_s);
                ++folder.skipped;
                continue;
            }
            CalendarCollection& collection = folder.collection;
            collection.holdsEvents = collection.holdsEvents || document->summary.holdsEvents;
            collection.holdsTodos = collection.holdsTodos || document->summary.holdsTodos;
            if (collection.title.isEmpty())
                collection.title = document->summary.calendarName;
            folder.items.append({look.path, std::move(document), *look.linked || folder.linked, found.reach});
        }
        if (folder.collection.title.isEmpty())
            folder.collection.title = id;
        folders.append(folder);
    }
    parsedFiles() = seen;
    return folders;
}

QList<CalendarCollection> CalendarStore::collections() const {
    const QMutexLocker locker(&storeLock());
    QList<CalendarCollection> found;
    for (const Folder& folder : scan())
        found.append(folder.collection);
    return found;
}

QList<CalendarCollection> CalendarStore::reminderLists() const {
    QList<CalendarCollection> lists = collections();
    lists.removeIf([](const CalendarCollection& c) { return c.holdsEvents && !c.holdsTodos; });
    return lists;
}

std::optional<CalendarCollection> CalendarStore::defaultCollection(const QList<Folder>& folders, const QString& key,
                                                                   bool events) const {
    // New items never go into a linked folder.
    QList<Folder> all = folders;
    all.removeIf([](const Folder& folder) { return folder.linked; });
    const QString wanted = UserDefaults::open()->value(key).toString();
    const auto pick = [&](const std::function<bool(const Folder&)>& test) -> std::optional<CalendarCollection> {
        const auto found = std::find_if(all.begin(), all.end(), test);
        return found == all.end() ? std::nullopt : std::optional(found->collection);
    };
    if (!wanted.isEmpty())
        if (auto named = pick([&](const Folder& f) { return f.collection.id == wanted || f.collection.title == wanted; }))
            return named;
    // Unasked, only a folder whose every file could be read: one that merely looks empty or
    // foreign because its files cannot be read may be anything.
    all.removeIf([](const Folder& folder) { return folder.skipped > 0; });
    if (auto holding = pick([&](const Folder& f) { return events ? f.collection.holdsEvents : f.collection.holdsTodos; }))
        return holding;
    if (auto empty = pick([](const Folder& f) { return f.items.isEmpty(); }))
        return empty;
    return events ? std::nullopt : defaultCollection(folders, eventCalendarKey, true);
}

void CalendarStore::createFirstCollections(const QString& calendarTitle, const QString& listTitle) const {
    const QMutexLocker locker(&storeLock());
    const QDir root(m_root);
    // Hidden folders are no collections; unreadable ones may be.
    if (!root.exists() || !root.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return;
    // Both are empty, so the rules alone would send events and reminders to the same one: the
    // settings name each (whatever they named cannot be in an empty root).
    const auto settings = UserDefaults::open();
    for (const auto& [id, title, key] : {std::tuple{u"calendar"_s, calendarTitle, eventCalendarKey},
                                         std::tuple{u"reminders"_s, listTitle, reminderListKey}}) {
        if (!root.mkdir(id, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            continue;
        AtomicFile::write(QDir(root.filePath(id)).filePath(u"displayname"_s), title.toUtf8() + '\n');
        UserDefaults::write(*settings, key, id);
    }
}

std::optional<CalendarCollection> CalendarStore::defaultCalendar() const {
    const QMutexLocker locker(&storeLock());
    return defaultCollection(scan(), eventCalendarKey, true);
}

std::optional<CalendarCollection> CalendarStore::defaultReminderList() const {
    const QMutexLocker locker(&storeLock());
    return defaultCollection(scan(), reminderListKey, false);
}

CalendarStore::Agenda CalendarStore::agenda(const QDateTime& from, const QDateTime& to) const {
    const QMutexLocker locker(&storeLock());
    Agenda found;
    const Days asked{from.date(), to.date()};
    for (const Folder& folder : scan(asked)) {
        found.skippedFiles += folder.skipped;
        for (const Item& item : folder.items) {
            const IcsFile::Occurrences occurrences = icsFormat()->occurrences(*item.document, from, to, m_zone);
            for (CalendarEvent event : occurrences.events) {
                event.id.collection = folder.collection.id;
                event.calendarTitle = folder.collection.title;
                found.events.append(event);
            }
            // As when the file is passed by unparsed: its text shows that none of its events
            // lies near the asked days.
            if (occurrences.unreadable > 0 && !outOfReach(item.reach, asked)) {
                reportSkipped(item.path, u"an event in it cannot be read"_s);
                ++found.skippedFiles;
            }
        }
    }
    return found;
}

QList<CalendarEvent> CalendarStore::events(const QDateTime& from, const QDateTime& to) const {
    return agenda(from, to).events;
}

std::optional<CalendarStore::Item> CalendarStore::itemOf(const QList<Folder>& folders, const CalendarItemID& id) const {
    for (const Folder& folder : folders)
        if (folder.collection.id == id.collection)
            for (const Item& item : folder.items)
                if (item.document->summary.uids.contains(id.uid))
                    return item;
    return std::nullopt;
}

std::optional<CalendarEvent> CalendarStore::event(const CalendarItemID& id) const {
    const QMutexLocker locker(&storeLock());
    const QList<Folder> folders = scan();
    const std::optional<Item> item = itemOf(folders, id);
    if (!item)
        return std::nullopt;
    std::optional<CalendarEvent> found = icsFormat()->event(*item->document, id.uid, m_zone);
    if (found) {
        found->id = id;
        for (const Folder& folder : folders)
            if (folder.collection.id == id.collection)
                found->calendarTitle = folder.collection.title;
    }
    return found;
}

std::optional<QString> CalendarStore::writeNew(const QString& collection, const QString& uid,
                                               const QByteArray& bytes) const {
    const QString folder = QDir(m_root).filePath(collection);
    const QString path = QDir(folder).filePath(uid + u".ics"_s);
    if (QFileInfo(folder).isSymLink() || QFileInfo::exists(path))
        return std::nullopt;
    // Written for a turn: never once the app is ending, when its answer could not be saved.
    if (!AtomicFile::write(path, bytes, AtomicFile::Access::ownerOnly, AtomicFile::Commit::unlessEnding).ok)
        return std::nullopt;
    return path;
}

std::optional<CalendarEvent> CalendarStore::addEvent(const QString& title, const QString& location,
                                                     const QDateTime& start, const QDateTime& end, bool allDay,
                                                     const QDateTime& now) const {
    const QMutexLocker locker(&storeLock());
    const std::optional<CalendarCollection> calendar = defaultCollection(scan(), eventCalendarKey, true);
    const IcsFormat* format = icsFormat();
    if (!calendar || !format)
        return std::nullopt;
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!writeNew(calendar->id, uid, format->newEvent(uid, title, location, start, end, allDay, now)))
        return std::nullopt;
    return CalendarEvent{.id = {calendar->id, uid},
                         .title = title,
                         .location = location,
                         .calendarTitle = calendar->title,
                         .start = start,
                         .end = end,
                         .allDay = allDay};
}

bool CalendarStore::rewrite(const Item& item,
                            const std::function<std::optional<QByteArray>(const QByteArray&)>& edit) const {
    // Writing through a link would change a file elsewhere, or replace the link.
    if (item.linked || QFileInfo(item.path).isSymLink())
        return false;
    // Another process may be changing the same file: the edit applies to what it wrote.
    const ItemLock lock(item.path);
    if (!lock.held())
        return false;
    const FileRead read = AtomicFile::read(item.path, largestItem);
    if (read.status != ReadStatus::read)
        return false;
    const std::optional<QByteArray> edited = edit(read.bytes);
    return edited && icsFormat()->parsed(*edited) &&
           AtomicFile::write(item.path, *edited, AtomicFile::Access::asBefore, AtomicFile::Commit::unlessEnding).ok;
}

bool CalendarStore::moveEvent(const CalendarItemID& id, const QDateTime& start, const QDateTime& end, bool allDay,
                              const QDateTime& now) const {
    const QMutexLocker locker(&storeLock());
    const std::optional<Item> item = itemOf(scan(), id);
    return item && rewrite(*item, [&](const QByteArray& bytes) {
               return icsFormat()->moved(bytes, id.uid, start, end, allDay, now);
           });
}

CalendarStore::Reminders CalendarStore::openReminders(const std::optional<QString>& listID) const {
    return reminders(listID, [this](const Item& item) { return icsFormat()->openTodos(*item.document, m_zone); });
}

CalendarStore::Reminders CalendarStore::completedReminders(const std::optional<QString>& listID) const {
    return reminders(listID, [](const Item& item) { return icsFormat()->completedTodos(*item.document); });
}

CalendarStore::Reminders CalendarStore::reminders(const std::optional<QString>& listID,
                                                  const std::function<QList<Reminder>(const Item& item)>& read) const {
    const QMutexLocker locker(&storeLock());
    Reminders found;
    for (const Folder& folder : scan()) {
        const CalendarCollection& list = folder.collection;
        if (listID && list.id != *listID)
            continue;
        // A file that cannot be read may hold to-dos whatever the readable ones hold.
        found.skippedFiles += folder.skipped;
        if (list.holdsEvents && !list.holdsTodos)
            continue;
        for (const Item& item : folder.items) {
            for (Reminder reminder : read(item)) {
                reminder.id.collection = list.id;
                reminder.listTitle = list.title;
                found.items.append(reminder);
            }
        }
    }
    return found;
}

std::optional<Reminder> CalendarStore::addReminder(const QString& title, const std::optional<QString>& listID,
                                                   const std::optional<QDateTime>& due, const QDateTime& now,
                                                   const std::optional<QDateTime>& alarm) const {
    const QMutexLocker locker(&storeLock());
    const QList<Folder> folders = scan();
    std::optional<CalendarCollection> list;
    for (const Folder& folder : folders)
        if (listID && folder.collection.id == *listID)
            list = folder.collection;
    if (!list)
        list = defaultCollection(folders, reminderListKey, false);
    const IcsFormat* format = icsFormat();
    if (!list || !format)
        return std::nullopt;
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!writeNew(list->id, uid, format->newTodo(uid, title, due, now, alarm)))
        return std::nullopt;
    return Reminder{.id = {list->id, uid},
                    .title = title,
                    .listTitle = list->title,
                    .due = due,
                    .dueHasTime = due.has_value(),
                    .alarm = due ? alarm : std::nullopt};
}

bool CalendarStore::complete(const CalendarItemID& id, const QDateTime& now) const {
    const QMutexLocker locker(&storeLock());
    const std::optional<Item> item = itemOf(scan(), id);
    return item && rewrite(*item, [&](const QByteArray& bytes) { return icsFormat()->completed(bytes, id.uid, now); });
}
