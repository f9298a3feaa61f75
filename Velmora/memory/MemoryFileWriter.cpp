#include "memory/MemoryFileWriter.h"

QByteArray MemoryFileWriter::encode(const MemoryFile::Content& content) {
    return MemoryFile::document(m_windows.array(content.windows), m_entries.array(content.entries));
}
