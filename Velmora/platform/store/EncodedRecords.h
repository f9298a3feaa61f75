#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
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
    using IsEncoded = bool (*)(QByteArrayView, const T&);

    explicit EncodedRecords(Encode encode) : m_encode(encode) {}

    // Appends the records as one compact JSON array, the bytes QJsonDocument's compact
    // writer gives. Room for `trailing` bytes more is kept, so that what the caller appends
    // after a large array does not copy it.
    void appendArray(QByteArray& out, const QList<T>& records, qsizetype trailing = 0) {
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
        out.reserve(out.size() + size + trailing);
        out += '[';
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ',';
            out += texts[i];
        }
        out += ']';
    }

    // Keeps the text each record has in the file it was decoded from (`texts`, in the
    // records' order) where `isEncoded` finds it is the text encoding would give, so the
    // first save after a start encodes no more than later ones. The number of texts kept.
    qsizetype adopt(const QList<T>& records, const QList<QByteArrayView>& texts, IsEncoded isEncoded) {
        if (texts.size() != records.size())
            return 0;
        m_pieces.reserve(records.size());
        qsizetype kept = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (!isEncoded(texts[i], records[i]))
                continue;
            m_pieces.insert(records[i].id, Piece{records[i], texts[i].toByteArray(), m_generation});
            ++kept;
        }
        return kept;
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
