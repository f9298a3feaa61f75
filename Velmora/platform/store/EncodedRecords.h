#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QUuid>
#include <utility>

// The compact JSON text of a list of records, made again after a change by copying the
// text of every record that stayed equal out of the bytes written last, so saving a long
// list encodes only what changed. The records are walked in order: a save that appends,
// changes or removes a few compares neighbours instead of looking each record up.
// Records carry an `id` and compare all their fields with `==`.
template <typename T>
class EncodedRecords {
public:
    using Encode = QByteArray (*)(const T&);
    using IsEncoded = bool (*)(QByteArrayView, const T&);

    explicit EncodedRecords(Encode encode) : m_encode(encode) {}

    // Appends the records as one compact JSON array, the bytes QJsonDocument's compact
    // writer gives. Room for `trailing` bytes more is kept, so that what the caller appends
    // after a large array does not copy it. Its texts are copied from in later calls once
    // the caller hands the finished bytes to keep().
    void appendArray(QByteArray& out, const QList<T>& records, qsizetype trailing = 0) {
        QList<qsizetype> sources;
        sources.reserve(records.size());
        QList<QByteArray> fresh;
        qsizetype size = 2 + records.size();
        qsizetype next = 0;
        for (const T& record : records) {
            const qsizetype source = sourceOf(record, next);
            if (source >= 0) {
                size += m_last.ends[source] - m_last.starts[source];
            } else {
                fresh.append(m_encode(record));
                size += fresh.last().size();
            }
            sources.append(source);
        }
        out.reserve(out.size() + size + trailing);
        out += '[';
        m_pending = Written{records, {}, {}, {}};
        m_pending.starts.reserve(records.size());
        m_pending.ends.reserve(records.size());
        qsizetype freshIndex = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i > 0)
                out += ',';
            m_pending.starts.append(out.size());
            if (sources[i] >= 0)
                appendRun(out, sources, i);
            else
                out += fresh[freshIndex++];
            m_pending.ends.append(out.size());
        }
        out += ']';
        m_hasPending = true;
    }

    // The bytes the last appendArray() wrote into, finished: they hold its array where it
    // put it, and later calls copy from them. Sharing them costs no copy.
    void keep(const QByteArray& bytes) {
        if (!std::exchange(m_hasPending, false))
            return;
        m_spare = std::move(m_last.bytes);
        m_last = std::move(m_pending);
        m_last.bytes = bytes;
        m_pending = {};
        m_index.clear();
    }

    // An empty buffer with the memory of the bytes kept before the last ones, once nobody
    // else holds them: a large file is then encoded into pages already in use instead of
    // fresh ones the system must hand out and clear at every save.
    QByteArray spareBuffer() {
        QByteArray spare = std::exchange(m_spare, {});
        if (!spare.isDetached())
            return {};
        spare.resize(0);
        return spare;
    }

    // Takes the texts the records have in the file they were decoded from (`texts`, views
    // into `file`, in the records' order) where `isEncoded` finds they are what encoding
    // would give, so the first save after a start encodes no more than later ones. The
    // number of texts taken.
    qsizetype adopt(const QByteArray& file, const QList<T>& records, const QList<QByteArrayView>& texts,
                    IsEncoded isEncoded) {
        if (texts.size() != records.size())
            return 0;
        Written adopted{records, {}, {}, file};
        adopted.starts.reserve(records.size());
        adopted.ends.reserve(records.size());
        qsizetype kept = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const bool encoded = isEncoded(texts[i], records[i]);
            const qsizetype start = texts[i].data() - file.constData();
            adopted.starts.append(encoded ? start : notKept);
            adopted.ends.append(start + texts[i].size());
            kept += encoded ? 1 : 0;
        }
        m_last = std::move(adopted);
        m_hasPending = false;
        m_index.clear();
        return kept;
    }

    QByteArray array(const QList<T>& records) {
        QByteArray out = spareBuffer();
        appendArray(out, records);
        keep(out);
        return out;
    }

private:
    static constexpr qsizetype notKept = -1;

    // Records as last written, and where each one's text stands in the bytes.
    struct Written {
        QList<T> records;
        QList<qsizetype> starts;
        QList<qsizetype> ends;
        QByteArray bytes;
    };

    // The position in m_last whose text `record` may take, or -1. `next` is where the walk
    // expects it: the position after the last record found.
    qsizetype sourceOf(const T& record, qsizetype& next) {
        // Read only: the records are shared with their owner, and a write access would copy them all.
        const QList<T>& records = m_last.records;
        qsizetype found = notKept;
        if (next < records.size() && records[next].id == record.id)
            found = next;
        else if (next < records.size())
            found = indexOf(record.id);
        // Records past the end of the last list are new: looking them up would cost a look-up table.
        if (found == notKept)
            return notKept;
        next = found + 1;
        if (m_last.starts[found] == notKept || !(records[found] == record))
            return notKept;
        return found;
    }

    qsizetype indexOf(const QUuid& id) {
        if (m_index.isEmpty()) {
            m_index.reserve(m_last.records.size());
            for (qsizetype i = 0; i < m_last.records.size(); ++i)
                m_index.insert(std::as_const(m_last.records)[i].id, i);
        }
        return m_index.value(id, notKept);
    }

    // Copies the text of record i and of every following one whose text follows it in the
    // last bytes too, commas included; i is left on the last record copied.
    void appendRun(QByteArray& out, const QList<qsizetype>& sources, qsizetype& i) {
        const qsizetype first = sources[i];
        qsizetype last = first;
        while (i + 1 < sources.size() && sources[i + 1] == last + 1
               && m_last.starts[last + 1] == m_last.ends[last] + 1) {
            m_pending.ends.append(out.size() + m_last.ends[last] - m_last.starts[first]);
            m_pending.starts.append(out.size() + m_last.starts[last + 1] - m_last.starts[first]);
            ++i;
            ++last;
        }
        out.append(m_last.bytes.constData() + m_last.starts[first], m_last.ends[last] - m_last.starts[first]);
    }

    Encode m_encode;
    Written m_last;
    Written m_pending;
    bool m_hasPending = false;
    QByteArray m_spare;
    // Position by id in m_last, made when a walk first misses.
    QHash<QUuid, qsizetype> m_index;
};
