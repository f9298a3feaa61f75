/*
 * Builds a zip archive in memory: entries are added one by one, then finish() closes the archive
 * and returns its bytes. If the constructor fails, add() returns false and finish() an empty
 * array.
 */
#include "platform/archive/LibzipWriter.h"

#include <utility>
#include <zip.h>

LibzipWriter::LibzipWriter() {
    zip_error_t error;
    zip_error_init(&error);
    m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (m_source)
        m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!m_archive) {
        if (m_source)
            zip_source_free(m_source);
        m_source = nullptr;
        return;
    }
    // The archive frees its source on close; the bytes are read from it afterwards.
    zip_source_keep(m_source);
}

// Discards an archive that was never closed, then drops the reference the constructor kept.
LibzipWriter::~LibzipWriter() {
    if (m_archive)
        zip_discard(m_archive);
    if (m_source)
        zip_source_free(m_source);
}

bool LibzipWriter::add(const char* name, QByteArray bytes) {
    if (!m_archive)
        return false;
    // libzip does not copy the buffer and reads it only in zip_close, so the bytes must stay in
    // m_entries until then.
    m_entries.append(std::move(bytes));
    const QByteArray& kept = m_entries.last();
    zip_source_t* entry = zip_source_buffer(m_archive, kept.constData(), kept.size(), 0);
    if (!entry)
        return false;
    // On success the archive owns the entry's source; on failure it must be freed here.
    if (zip_file_add(m_archive, name, entry, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(entry);
        return false;
    }
    return true;
}

QByteArray LibzipWriter::finish() {
    if (!m_archive || zip_close(m_archive) < 0)
        return {};
    // zip_close has freed the archive, so the destructor must not discard it.
    m_archive = nullptr;
    return readSource();
}

QByteArray LibzipWriter::readSource() {
    zip_stat_t stat;
    if (zip_source_open(m_source) < 0)
        return {};
    QByteArray bytes;
    // Without a known size, or after a short read, the result stays empty rather than partial.
    if (zip_source_stat(m_source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        bytes.resize(qsizetype(stat.size));
        if (zip_source_read(m_source, bytes.data(), stat.size) != zip_int64_t(stat.size))
            bytes.clear();
    }
    zip_source_close(m_source);
    return bytes;
}

// The module's factory: a new archive for each call, owned by the caller.
extern "C" Q_DECL_EXPORT ZipWriter* velmoraZipWriter() {
    return new LibzipWriter;
}
