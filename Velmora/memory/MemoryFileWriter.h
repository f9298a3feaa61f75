#pragma once

#include "memory/MemoryFile.h"
#include "memory/MemoryFileReader.h"
#include "platform/store/EncodedRecords.h"

#include <QByteArray>

// Writes "context.json" as MemoryFile::encode() does, but encodes only the windows and
// entries that changed since its last write; the others keep their text from then.
class MemoryFileWriter {
public:
    // With `edition` as the file's first member; none when null.
    QByteArray encode(const MemoryFile::Content& content, const QUuid& edition = {});
    // Takes the text of every record from the file `content` was decoded from, where it
    // is what encoding would give; the number of records whose text was taken.
    qsizetype adopt(const QByteArray& file, const MemoryFile::Content& content);
    // The same for a file the reader took, whose every record's text is what encoding gives.
    void adopt(const QByteArray& file, const MemoryFileReader::Read& read);

private:
    EncodedRecords<ContextWindow> m_windows{MemoryFile::encodeWindow};
    EncodedRecords<MemoryEntry> m_entries{MemoryFile::encodeEntry};
};
