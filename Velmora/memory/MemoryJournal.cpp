#include "memory/MemoryJournal.h"

#include "memory/MemoryFile.h"
#include "platform/store/AtomicFile.h"

#include <QFile>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Below this a rewrite of the file costs little; above it, after an eighth of the file.
constexpr qint64 smallestDueSize = 256 * 1024;
constexpr qint64 fileShare = 8;

std::optional<MemoryEntry> decodedLine(QByteArrayView line) {
    if (!line.startsWith('{') || !line.endsWith('}'))
        return std::nullopt;
    const QByteArray document = "{\"entries\":[" + line.toByteArray() + "],\"windows\":[]}";
    const std::optional<MemoryFile::Content> content = MemoryFile::decode(document, MemoryFile::DateForm::referenceSeconds);
    if (!content || content->entries.size() != 1)
        return std::nullopt;
    return content->entries.first();
}

bool writeAll(int descriptor, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A line a killed write cut short must not swallow the next one. Needs a descriptor open for reading.
bool endsInLineBreak(int descriptor, off_t size) {
    char last = '\n';
    return size == 0 || (::pread(descriptor, &last, 1, size - 1) == 1 && last == '\n');
}
}

MemoryJournal::MemoryJournal(const QString& folder) : m_path(folder + QStringLiteral("/context.journal")) {}

qint64 MemoryJournal::size() const {
    struct stat status {};
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_size);
}

MemoryJournal::Read MemoryJournal::read(qint64 from) const {
    const FileRead file = AtomicFile::read(m_path);
    Read read;
    if (file.status != ReadStatus::read)
        return read;
    read.size = file.bytes.size();
    const QByteArrayView bytes(file.bytes);
    qsizetype start = qsizetype(std::clamp<qint64>(from, 0, read.size));
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        // The last line without its break is a write that did not end.
        if (end < 0)
            break;
        if (std::optional<MemoryEntry> entry = decodedLine(bytes.sliced(start, end - start)))
            read.entries.append(std::move(*entry));
        start = end + 1;
    }
    return read;
}

bool MemoryJournal::append(const QList<MemoryEntry>& entries) const {
    QByteArray lines;
    for (const MemoryEntry& entry : entries)
        lines += MemoryFile::encodeEntry(entry) + '\n';
    const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    struct stat status {};
    bool written = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (written && !endsInLineBreak(descriptor, status.st_size))
        lines.prepend('\n');
    written = written && writeAll(descriptor, lines) && ::fdatasync(descriptor) == 0;
    // Half a line is no entry, but it would be read as a cut-off write at every start.
    if (!written && S_ISREG(status.st_mode))
        (void)::ftruncate(descriptor, status.st_size);
    ::close(descriptor);
    return written;
}

bool MemoryJournal::remove() const {
    return ::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT;
}

bool MemoryJournal::isDue(qint64 journalSize, qint64 fileSize) {
    return journalSize > std::max(smallestDueSize, fileSize / fileShare);
}
