#pragma once

#include "memory/ContextWindow.h"
#include "memory/MemoryEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QUuid>
#include <optional>

// The memory's file formats: "context.json" and its backup copy (compact, dates as
// seconds since 2001-01-01 UTC), the backup document the user exports (indented, sorted
// keys, ISO 8601 dates in whole seconds), and the oldest format, a bare array of entries.
// Decoding is all or nothing: one bad record rejects the whole file.
namespace MemoryFile {

enum class DateForm { referenceSeconds, iso8601 };

struct Content {
    QList<ContextWindow> windows;
    QList<MemoryEntry> entries;

    bool operator==(const Content&) const = default;
};

// The whole document at once; the store writes through MemoryFileWriter, which keeps
// the text of every record it wrote before.
QByteArray encode(const Content& content);
// "context.json" begins with the id of its edition, new with every whole write: the journal
// beside it names the edition it extends (see MemoryJournal). The member that opens the file.
QByteArray editionStart(const QUuid& edition);
// The edition that bytes from the start of a file name; null when they name none.
QUuid edition(QByteArrayView head);
// The bytes from the start of a file that hold its edition.
constexpr qsizetype editionLength = 50;
// One record as it stands in "context.json".
QByteArray encodeWindow(const ContextWindow& window);
QByteArray encodeEntry(const MemoryEntry& entry);
// The text is exactly what encodeWindow/encodeEntry give the record it was decoded as.
bool isEncodedWindow(QByteArrayView text, const ContextWindow& window);
bool isEncodedEntry(QByteArrayView text, const MemoryEntry& entry);
QByteArray encodeBackup(const Content& content);
std::optional<Content> decode(const QByteArray& bytes, DateForm form);
// Whether two windows, or two entries, carry the same id.
bool hasSharedIds(const Content& content);
// Records that share an id: a later copy equal in every field goes, any other later record
// gets a fresh id, so a delete never takes a second record with it. True when one changed.
bool giveOwnIds(Content& content);
std::optional<QList<MemoryEntry>> decodeOldest(const QByteArray& bytes);

}
