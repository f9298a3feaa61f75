/*
 * Writes the whole document through one store of record texts for windows and one for entries, and
 * fills both from a file already read. The windows part is built first because its size is passed
 * along when the entries are appended, though the entries come first in the output.
 */
#include "memory/MemoryFileWriter.h"

#include "platform/store/CompactJsonReader.h"

QByteArray MemoryFileWriter::encode(const MemoryFile::Content& content, const QUuid& edition) {
    // The keys in the order QJsonObject writes them, so the bytes equal MemoryFile::encode()'s.
    QByteArray windows(",\"windows\":");
    m_windows.appendArray(windows, content.windows);
    windows += '}';
    m_windows.keep(windows);
    QByteArray out = m_entries.spareBuffer();
    out += edition.isNull() ? QByteArray("{") : MemoryFile::editionStart(edition);
    out += "\"entries\":";
    m_entries.appendArray(out, content.entries, windows.size());
    out += windows;
    m_entries.keep(out);
    return out;
}

qsizetype MemoryFileWriter::adopt(const QByteArray& file, const MemoryFile::Content& content) {
    const std::optional<CompactJsonReader::Arrays> arrays = CompactJsonReader::arrays(file);
    // Without the arrays' positions nothing is adopted, and the count is 0.
    if (!arrays)
        return 0;
    return m_entries.adopt(file, content.entries, arrays->value("entries"), MemoryFile::isEncodedEntry)
        + m_windows.adopt(file, content.windows, arrays->value("windows"), MemoryFile::isEncodedWindow);
}

void MemoryFileWriter::adopt(const QByteArray& file, const MemoryFileReader::Read& read) {
    // These checks accept everything because MemoryFileReader took only texts in the writer's own
    // form.
    m_entries.adopt(file, read.content.entries, read.entryTexts, [](QByteArrayView, const MemoryEntry&) { return true; });
    m_windows.adopt(file, read.content.windows, read.windowTexts, [](QByteArrayView, const ContextWindow&) { return true; });
}
