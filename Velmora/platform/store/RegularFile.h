#pragma once

#include "platform/store/AtomicFile.h"

#include <QString>

// A FIFO or device in place of a data file would hang whoever opens it for reading: data
// files are read only when the path, followed through links, leads to a regular file.
namespace RegularFile {
// Whether `path` exists and is something other than a regular file; never blocks.
bool isSomethingElse(const QString& path);
// AtomicFile::read for a regular file; anything else is `failed` with "not a file".
FileRead read(const QString& path, qint64 maxBytes = AtomicFile::defaultReadCap);
}
