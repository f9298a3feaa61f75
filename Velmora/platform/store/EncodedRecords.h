#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QUuid>

// The compact JSON text of each record of a list, kept while the record stays equal to
// the one it was made from, so saving a long list encodes only what changed since the
// last save. Records carry an `id` and compare all their fields with `==`.
template <typename T>
class EncodedRecords {
public:
    using Encode = QByteArray (*)(const T&);

    explicit EncodedRecords(Encode encode) : m_encode(encode) {}

    // The records as one compact JSON array, the bytes QJsonDocument's compact writer gives.
    QByteArray array(const QList<T>& records) {
        ++m_generation;
        QByteArrayList texts;
        texts.reserve(records.size());
        for (const T& record : records)
            texts.append(textOf(record));
        // Records gone from the list would otherwise be kept for the life of the process.
        if (m_pieces.size() > records.size())
            m_pieces.removeIf([this](const auto& piece) { return piece.value().generation != m_generation; });
        return '[' + texts.join(',') + ']';
    }

private:
    struct Piece {
        T record;
        QByteArray text;
        quint64 generation = 0;
    };

    const QByteArray& textOf(const T& record) {
        auto found = m_pieces.find(record.id);
        if (found == m_pieces.end() || !(found->record == record))
            found = m_pieces.insert(record.id, Piece{record, m_encode(record), 0});
        found->generation = m_generation;
        return found->text;
    }

    Encode m_encode;
    QHash<QUuid, Piece> m_pieces;
    quint64 m_generation = 0;
};
