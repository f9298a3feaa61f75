#pragma once

#include "memory/MemoryFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

// Reads "context.json" in the one form the store writes it, MemoryFile::encode()'s bytes
// (with the edition first, as the store's writer puts it, or none),
// in a single pass without building a JSON document, and tells where each record's text
// stands. A file in any other form (older, hand-edited, odd numbers or escapes) gives
// nothing and is left to the JSON decoder, which then decides alone.
class MemoryFileReader {
public:
    struct Read {
        MemoryFile::Content content;
        // Views into the bytes read, in the records' order; each is exactly what encoding its record gives.
        QList<QByteArrayView> windowTexts;
        QList<QByteArrayView> entryTexts;
    };

    static std::optional<Read> read(const QByteArray& bytes);

private:
    explicit MemoryFileReader(QByteArrayView text) : m_text(text) {}

    template <typename T>
    bool array(QList<T>& records, QList<QByteArrayView>& texts, std::optional<T> (MemoryFileReader::*record)());
    std::optional<ContextWindow> window();
    std::optional<MemoryEntry> entry();
    bool take(QByteArrayView expected);
    std::optional<QString> string();
    std::optional<QUuid> uuid();
    std::optional<int> count();
    std::optional<QDateTime> date();
    std::optional<bool> boolean();

    QByteArrayView m_text;
    qsizetype m_at = 0;
};
