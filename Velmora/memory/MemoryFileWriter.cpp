#include "memory/MemoryFileWriter.h"

QByteArray MemoryFileWriter::encode(const MemoryFile::Content& content) {
    // The keys in the order QJsonObject writes them, so the bytes equal MemoryFile::encode()'s.
    QByteArray out("{\"entries\":");
    m_entries.appendArray(out, content.entries);
    out += ",\"windows\":";
    m_windows.appendArray(out, content.windows);
    out += '}';
    return out;
}
