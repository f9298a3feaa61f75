#pragma once

#include "platform/archive/ZipWriter.h"

#include <QList>

struct zip;
struct zip_source;

// libzip's archive in a memory buffer, built into the zip module (DocxWriter loads it).
class LibzipWriter final : public ZipWriter {
public:
    LibzipWriter();
    ~LibzipWriter() override;
    LibzipWriter(const LibzipWriter&) = delete;
    LibzipWriter& operator=(const LibzipWriter&) = delete;

    bool add(const char* name, QByteArray bytes) override;
    QByteArray finish() override;

private:
    QByteArray readSource();

    zip_source* m_source = nullptr;
    zip* m_archive = nullptr;
    // The entries' bytes must outlive the archive until it is closed.
    QList<QByteArray> m_entries;
};
