#include "memory/MemoryFileWriter.h"

#include "platform/store/CompactJsonReader.h"

QByteArray MemoryFileWriter::encode(const MemoryFile::Content& content) {
    // The keys in the order QJsonObject writes them, so the bytes equal MemoryFile::encode()'s.
    QByteArray windows(",\"windows\":");
    m_windows.appendArray(windows, content.windows);
    windows += '}';
    QByteArray out("{\"entries\":");
    m_entries.appendArray(out, content.entries, windows.size());
    out += windows;
    return out;
}

qsizetype MemoryFileWriter::adopt(const QByteArray& file, const MemoryFile::Content& content) {
    const std::optional<CompactJsonReader::Arrays> arrays = CompactJsonReader::arrays(file);
    if (!arrays)
        return 0;
    return m_entries.adopt(content.entries, arrays->value("entries"), MemoryFile::isEncodedEntry)
        + m_windows.adopt(content.windows, arrays->value("windows"), MemoryFile::isEncodedWindow);
}
