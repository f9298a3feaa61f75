#include "memory/MemoryJournal.h"

#include "memory/GuardedFile.h"
#include "memory/MemoryFile.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/JsonCoding.h"

#include <QFile>
#include <QHash>
#include <QUuid>
#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Below this a rewrite of the file costs little; above it, after an eighth of the file.
constexpr qint64 smallestDueSize = 256 * 1024;
constexpr qint64 fileShare = 8;
// A command leaves a due journal to the window up to eight times the due size.
constexpr qint64 overdueFactor = 8;

// Not JSON, so that tools reading the journal as lines of entries pass over it.
constexpr QByteArrayView headerStart = "#extends ";
constexpr QByteArrayView headerEnd = "";
constexpr QByteArrayView noFile = "none";
// A header line is far shorter.
constexpr qsizetype headerReadLength = 256;
constexpr qint64 backwardChunk = 64 * 1024;

std::function<void(MemoryJournal::Moment)>& killPoint() {
    static std::function<void(MemoryJournal::Moment)> hook;
    return hook;
}

// Not JSON either, like the first line.
constexpr QByteArrayView editedStart = "#edit ";
constexpr QByteArrayView removedStart = "#remove ";

std::optional<MemoryEntry> decodedEntry(QByteArrayView line) {
    if (!line.startsWith('{') || !line.endsWith('}'))
        return std::nullopt;
    const QByteArray document = "{\"entries\":[" + line.toByteArray() + "],\"windows\":[]}";
    const std::optional<MemoryFile::Content> content = MemoryFile::decode(document, MemoryFile::DateForm::referenceSeconds);
    if (!content || content->entries.size() != 1)
        return std::nullopt;
    return content->entries.first();
}

std::optional<MemoryJournal::Change> decodedLine(QByteArrayView line) {
    using Kind = MemoryJournal::Change::Kind;
    if (line.startsWith(removedStart)) {
        const QUuid id = QUuid::fromString(line.sliced(removedStart.size()).trimmed());
        if (id.isNull())
            return std::nullopt;
        MemoryEntry removed;
        removed.id = id;
        return MemoryJournal::Change{Kind::removed, removed};
    }
    const bool edited = line.startsWith(editedStart);
    std::optional<MemoryEntry> entry = decodedEntry(edited ? line.sliced(editedStart.size()) : line);
    if (!entry)
        return std::nullopt;
    return MemoryJournal::Change{edited ? Kind::edited : Kind::added, std::move(*entry)};
}

QByteArray encodedLine(const MemoryJournal::Change& change) {
    using Kind = MemoryJournal::Change::Kind;
    switch (change.kind) {
    case Kind::added:
        return MemoryFile::encodeEntry(change.entry) + '\n';
    case Kind::edited:
        return editedStart.toByteArray() + MemoryFile::encodeEntry(change.entry) + '\n';
    case Kind::removed:
        return removedStart.toByteArray() + JsonCoding::encodeUuid(change.entry.id).toLatin1() + '\n';
    }
    return {};
}

QByteArray headerLine(const MemoryJournal::Base& base) {
    QByteArray name = noFile.toByteArray();
    if (!base.edition.isNull())
        name = JsonCoding::encodeUuid(base.edition).toLatin1();
    else if (base.exists)
        name = QByteArray::number(base.device) + ':' + QByteArray::number(base.inode) + ':' + QByteArray::number(base.size);
    return headerStart.toByteArray() + name + headerEnd.toByteArray() + '\n';
}

// The file a header line names; nullopt when the line is no header.
std::optional<MemoryJournal::Base> headerBase(QByteArrayView line) {
    line = line.trimmed();
    if (!line.startsWith(headerStart) || !line.endsWith(headerEnd))
        return std::nullopt;
    const QByteArrayView name = line.sliced(headerStart.size(), line.size() - headerStart.size() - headerEnd.size());
    if (name == noFile)
        return MemoryJournal::Base{};
    if (const QUuid edition = QUuid::fromString(name); !edition.isNull())
        return MemoryJournal::Base{true, edition};
    const QList<QByteArray> parts = name.toByteArray().split(':');
    bool deviceRead = false;
    bool inodeRead = false;
    bool sizeRead = false;
    const MemoryJournal::Base base{true, QUuid(), parts.value(0).toULongLong(&deviceRead),
                                   parts.value(1).toULongLong(&inodeRead), parts.value(2).toLongLong(&sizeRead)};
    if (parts.size() != 3 || !deviceRead || !inodeRead || !sizeRead)
        return std::nullopt;
    return base;
}

qint64 modificationOf(const struct stat& status) {
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// Whether a journal whose first line names `named`, last written at `journalModifiedNs`,
// extends `file`. A file from before editions, copied or mounted elsewhere, lies under another
// device or inode, but keeps its size, and its journal stays no older than it: a fold writes
// the file after the journal's last line.
bool extendsFile(const MemoryJournal::Base& named, const MemoryJournal::Base& file, qint64 journalModifiedNs) {
    if (!named.exists || !file.exists)
        return named.exists == file.exists;
    if (!named.edition.isNull() || !file.edition.isNull())
        return named.edition == file.edition;
    if (named.size != file.size)
        return false;
    return (named.device == file.device && named.inode == file.inode) || journalModifiedNs >= file.modifiedNs;
}

bool writeAll(int descriptor, const QByteArray& bytes, off_t at) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(descriptor, bytes.constData() + done, size_t(bytes.size() - done), at + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray readAt(int descriptor, off_t at, qint64 length) {
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    const ssize_t got = ::pread(descriptor, bytes.data(), size_t(length), at);
    bytes.resize(got < 0 ? 0 : qsizetype(got));
    return bytes;
}

// When a file was last written; 0 when unknown.
qint64 modificationOf(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? modificationOf(status) : 0;
}

qint64 modificationOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? modificationOf(status) : 0;
}

// Where the last line break ends, 0 when there is none.
off_t afterLastLineBreak(int descriptor, off_t size) {
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(0, end - backwardChunk);
        const QByteArray chunk = readAt(descriptor, start, end - start);
        if (chunk.size() != end - start)
            return 0;
        if (const qsizetype at = chunk.lastIndexOf('\n'); at >= 0)
            return start + at + 1;
        end = start;
    }
    return 0;
}

}

MemoryJournal::MemoryJournal(const QString& folder)
    : m_path(folder + QStringLiteral("/context.journal")), m_filePath(folder + QStringLiteral("/context.json")) {}

MemoryJournal::Base MemoryJournal::currentBase() const {
    const int descriptor = ::open(QFile::encodeName(m_filePath).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 ? ::stat(QFile::encodeName(m_filePath).constData(), &status) != 0
                       : ::fstat(descriptor, &status) != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        return {};
    }
    QUuid edition;
    if (descriptor >= 0) {
        edition = MemoryFile::edition(readAt(descriptor, 0, MemoryFile::editionLength));
        ::close(descriptor);
    }
    return {true, edition, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), modificationOf(status)};
}

qint64 MemoryJournal::size() const {
    struct stat status {};
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_size);
}

MemoryJournal::Read MemoryJournal::read(const Base& base, qint64 from) const {
    const FileRead file = AtomicFile::read(m_path);
    Read read;
    if (file.status != ReadStatus::read) {
        read.unreadable = file.status == ReadStatus::failed;
        return read;
    }
    read.size = file.bytes.size();
    const QByteArrayView bytes(file.bytes);
    qsizetype start = 0;
    if (const qsizetype firstEnd = bytes.indexOf('\n'); firstEnd >= 0) {
        if (const std::optional<Base> extended = headerBase(bytes.first(firstEnd))) {
            if (!extendsFile(*extended, base, modificationOf(m_path))) {
                read.folded = true;
                return read;
            }
            start = firstEnd + 1;
        }
    }
    start = std::max(start, qsizetype(std::clamp<qint64>(from, 0, read.size)));
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        // A windows line end or blanks around a line change nothing of the entry.
        const QByteArrayView line = bytes.sliced(start, (end < 0 ? bytes.size() : end) - start).trimmed();
        std::optional<Change> change = decodedLine(line);
        if (change)
            read.changes.append(std::move(*change));
        // The last line without its break is a write that did not end, unless it is whole.
        else if (end >= 0 && !line.isEmpty())
            read.unreadable = true;
        if (end < 0)
            break;
        start = end + 1;
    }
    return read;
}

bool MemoryJournal::append(const QList<Change>& changes, const Base& base) const {
    // A write cut short leaves the first lines: with the removals last, those lose no note (a
    // condensed window keeps its old notes beside the new ones). An entry is removed only
    // after it was added or edited, so each entry's lines keep their order.
    QList<Change> ordered = changes;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Change& change) { return change.kind != Change::Kind::removed; });
    QByteArray lines;
    for (const Change& change : std::as_const(ordered))
        lines += encodedLine(change);
    const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    off_t size = status.st_size;
    const QByteArray head = readAt(descriptor, 0, std::min<qint64>(size, headerReadLength));
    if (const qsizetype firstEnd = head.indexOf('\n'); firstEnd >= 0) {
        const std::optional<Base> extended = headerBase(QByteArrayView(head).first(firstEnd));
        if (extended && !extendsFile(*extended, base, modificationOf(status)) && ::ftruncate(descriptor, 0) == 0) {
            size = 0;
            reach(Moment::foldedJournalEmptied);
        }
    }
    if (size > 0 && readAt(descriptor, size - 1, 1) != "\n") {
        // What follows the last break is a killed write's rest, or a whole entry that lost its break.
        const off_t lineStart = afterLastLineBreak(descriptor, size);
        if (decodedLine(readAt(descriptor, lineStart, size - lineStart).trimmed()))
            lines.prepend('\n');
        else if (::ftruncate(descriptor, lineStart) == 0)
            size = lineStart;
    }
    const bool begun = size == 0;
    if (begun)
        lines.prepend(headerLine(base));
    const bool written = writeAll(descriptor, lines, size) && ::fdatasync(descriptor) == 0;
    // Half a line is no entry, but it would be read as a cut-off write at every start.
    if (!written)
        (void)::ftruncate(descriptor, size);
    ::close(descriptor);
    if (written && begun)
        // The file's new name must reach the disk with its first line.
        GuardedFile::syncFolderOf(m_path);
    return written;
}

QList<MemoryJournal::Change> MemoryJournal::added(const QList<MemoryEntry>& entries) {
    QList<Change> changes;
    changes.reserve(entries.size());
    for (const MemoryEntry& entry : entries)
        changes.append({Change::Kind::added, entry});
    return changes;
}

void MemoryJournal::apply(QList<MemoryEntry>& entries, const QList<Change>& changes) {
    if (changes.isEmpty())
        return;
    constexpr qsizetype absent = -2;
    constexpr qsizetype gone = -1;
    // Where the entries the changes name stand: a scan against the few ids, not an index of
    // every entry, which a window's thread taking in a command's line cannot afford.
    QHash<QUuid, qsizetype> at;
    at.reserve(changes.size());
    for (const Change& change : changes)
        at.insert(change.entry.id, absent);
    for (qsizetype i = 0; i < std::as_const(entries).size(); ++i) {
        if (const auto found = at.find(std::as_const(entries)[i].id); found != at.end())
            *found = i;
    }
    bool removed = false;
    for (const Change& change : changes) {
        qsizetype& where = at[change.entry.id];
        switch (change.kind) {
        case Change::Kind::added:
            if (where == absent) {
                where = entries.size();
                entries.append(change.entry);
            }
            break;
        case Change::Kind::edited:
            if (where >= 0)
                entries[where] = change.entry;
            break;
        case Change::Kind::removed:
            if (where >= 0) {
                where = gone;
                removed = true;
            }
            break;
        }
    }
    if (removed)
        entries.removeIf([&](const MemoryEntry& entry) { return at.value(entry.id, absent) == gone; });
}

bool MemoryJournal::remove() const {
    return ::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT;
}

void MemoryJournal::removeIfFolded(const Base& base) const {
    const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const QByteArray head = readAt(descriptor, 0, headerReadLength);
    const qint64 modified = modificationOf(descriptor);
    ::close(descriptor);
    const qsizetype firstEnd = head.indexOf('\n');
    if (firstEnd < 0)
        return;
    if (const std::optional<Base> extended = headerBase(QByteArrayView(head).first(firstEnd));
        extended && !extendsFile(*extended, base, modified))
        remove();
}

bool MemoryJournal::isDue(qint64 journalSize, qint64 fileSize) {
    return journalSize > std::max(smallestDueSize, fileSize / fileShare);
}

bool MemoryJournal::isOverdue(qint64 journalSize, qint64 fileSize) {
    return journalSize > overdueFactor * std::max(smallestDueSize, fileSize / fileShare);
}

void MemoryJournal::setKillPointForTesting(std::function<void(Moment)> hook) {
    killPoint() = std::move(hook);
}

void MemoryJournal::reach(Moment moment) {
    if (killPoint())
        killPoint()(moment);
}
