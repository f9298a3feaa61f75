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

    // Appends the records as one compact JSON array, the bytes QJsonDocument's compact
    // writer gives.
    void appendArray(QByteArray& out, const QList<T>& records) {
        ++m_generation;
        if (m_pieces.isEmpty())
            m_pieces.reserve(records.size());
        QByteArrayList texts;
        texts.reserve(records.size());
        qsizetype size = 2 + records.size();
        for (const T& record : records) {
            texts.append(textOf(record));
            size += texts.last().size();
        }
        // Records gone from the list would otherwise be kept for the life of the process.
        if (m_pieces.size() > records.size())
            m_pieces.removeIf([this](const auto& piece) { return piece.value().generation != m_generation; });
        out.reserve(out.size() + size);
        out += '[';
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ',';
            out += texts[i];
        }
        out += ']';
    }

    QByteArray array(const QList<T>& records) {
        QByteArray out;
        appendArray(out, records);
        return out;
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
