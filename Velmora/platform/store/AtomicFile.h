#pragma once

#include "platform/store/FileOutcome.h"

#include <QByteArray>
#include <QString>
#include <optional>

enum class ReadStatus { read, missing, failed };

// What reading a file gave: its bytes, or why there are none. A file that exists but
// cannot be read (or is too large) is `failed`, never `missing`, so callers do not
// mistake it for a fresh start and overwrite it.
struct FileRead {
    ReadStatus status = ReadStatus::missing;
    QByteArray bytes;
    QString error;
    bool operator==(const FileRead&) const = default;
};

// Whole-file reads and atomic writes of the data files.
namespace AtomicFile {
// Large enough for a chat history full of inline images.
inline constexpr qint64 defaultReadCap = qint64(256) * 1024 * 1024;

// Who may read a replaced file: the owner alone (also when an older file had wider
// permissions), or whoever could before, with the old file's mode and owner. A document
// the user saves keeps the mode of the file it replaces, and a new one gets the mode the
// user's umask gives new files.
enum class Access { ownerOnly, asBefore, userDocument };

// Replaces the file at once (a reader never sees half a file); a link is followed to the
// file it names. A new file is readable by the owner alone, but for a user's document.
// Anything but a regular file in its place stays and the write fails. A name too long to
// take the temporary's mark is shortened for the temporary alone.
FileOutcome write(const QString& path, const QByteArray& bytes, Access access = Access::ownerOnly);
// Regular files only; anything else (a FIFO, a device) fails without blocking.
FileRead read(const QString& path, qint64 maxBytes = defaultReadCap);
// An open regular file's bytes up to `limit`, in a buffer first sized `expected` (the file's
// size and one more to see it grow): a buffer of the cap's size would stay with the bytes.
// Plain reads, as a QFile costs more than reading a small file. Nothing on a read error
// (errno tells which).
std::optional<QByteArray> readUpTo(int descriptor, qint64 expected, qint64 limit);
// A write of "x.json" goes through "x.json.velmora-tmp-XXXXXX" beside it: a name no user
// gives a file, so sweeping leftovers never takes one of theirs ("x.json.backup").
inline constexpr char temporaryMark[] = ".velmora-tmp-";
// Deletes the temporary files that writes into `folder` left behind when their process was
// killed, of whichever file, and nothing else: a write still running keeps its own.
void removeLeftoversIn(const QString& folder);
}
