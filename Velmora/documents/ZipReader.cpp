/*
 * Looks up an entry of a zip archive in memory and returns its bytes. read() works from the back:
 * end record, central directory, the entry's local header, then the data, which is copied or
 * inflated. Positions and lengths come from the archive itself and are checked against the buffer.
 * The inflated sizes add up over the life of one reader, so its read() calls share one budget.
 */
#include "documents/ZipReader.h"

#include <zlib.h>

namespace {
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr quint32 centralRecordSignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr qint64 endRecordSize = 22;
constexpr qint64 longestComment = 65535;
constexpr qint64 centralRecordSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr int stored = 0;
constexpr int deflated = 8;

// Raw DEFLATE into exactly `size` bytes; the count written, or nothing on a broken stream.
std::optional<qint64> inflateRaw(const char* source, qint64 sourceSize, char* target, qint64 size) {
    z_stream stream{};
    // Negative window bits tell zlib to expect bare DEFLATE data without a zlib header or
    // checksum, as zip entries hold it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source));
    stream.avail_in = uInt(sourceSize);
    stream.next_out = reinterpret_cast<Bytef*>(target);
    stream.avail_out = uInt(size);
    const int status = inflate(&stream, Z_FINISH);
    const qint64 written = size - qint64(stream.avail_out);
    inflateEnd(&stream);
    // Running out of input or room is not treated as broken here; the returned count lets the
    // caller notice a short result.
    if (status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK)
        return std::nullopt;
    return written;
}
}

ZipReader::ZipReader(const QByteArray& archive) : ZipReader(archive, Limits()) {}

ZipReader::ZipReader(const QByteArray& archive, Limits limits) : m_bytes(archive), m_limits(limits) {}

// Outside the buffer the result is 0, which equals none of the signatures. The low byte comes
// first: 34 12 reads as 0x1234.
quint16 ZipReader::u16(qint64 position) const {
    if (position < 0 || position + 1 >= m_bytes.size())
        return 0;
    const auto* b = reinterpret_cast<const uchar*>(m_bytes.constData()) + position;
    return quint16(b[0] | (b[1] << 8));
}

quint32 ZipReader::u32(qint64 position) const {
    if (position < 0 || position + 3 >= m_bytes.size())
        return 0;
    const auto* b = reinterpret_cast<const uchar*>(m_bytes.constData()) + position;
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

std::optional<qsizetype> ZipReader::endRecordPosition() const {
    const qint64 n = m_bytes.size();
    if (n <= endRecordSize)
        return std::nullopt;
    const qint64 lowest = qMax<qint64>(0, n - endRecordSize - longestComment);
    // A comment of unknown length may follow the end record, so the search runs backwards from the
    // last possible place. For 100000 bytes it goes from 99978 down to 34443.
    for (qint64 candidate = n - endRecordSize; candidate >= lowest; --candidate) {
        if (u32(candidate) == endRecordSignature)
            return candidate;
    }
    return std::nullopt;
}

QList<ZipReader::Entry> ZipReader::entries() const {
    QList<Entry> list;
    const std::optional<qsizetype> end = endRecordPosition();
    if (!end)
        return list;
    const int total = u16(*end + 10);
    qint64 record = u32(*end + 16);
    for (int index = 0; index < total; ++index) {
        // A damaged or cut-off record ends the list, and the entries before it are kept.
        if (u32(record) != centralRecordSignature || record + centralRecordSize > m_bytes.size())
            break;
        const qint64 nameLength = u16(record + 28);
        const qint64 extraLength = u16(record + 30);
        const qint64 commentLength = u16(record + 32);
        const QByteArray name = m_bytes.mid(record + centralRecordSize, nameLength);
        list.append({QString::fromUtf8(name), u16(record + 10), u32(record + 20), u32(record + 24),
                     u32(record + 42)});
        // Three variable parts follow the fixed record: a name of 8, an extra field of 4 and no
        // comment move on by 58 bytes.
        record += centralRecordSize + nameLength + extraLength + commentLength;
    }
    return list;
}

std::optional<ZipReader::Entry> ZipReader::find(const QString& name) const {
    // The slash keeps matches to whole path parts: "b.xml" finds "a/b.xml" but not "ab.xml".
    const QString suffix = u'/' + name;
    for (const Entry& entry : entries()) {
        if (entry.name == name || entry.name.endsWith(suffix))
            return entry;
    }
    return std::nullopt;
}

std::optional<QByteArray> ZipReader::read(const QString& name) {
    const std::optional<Entry> entry = find(name);
    if (!entry || u32(entry->localOffset) != localHeaderSignature)
        return std::nullopt;
    // The lengths are read again from the local header, because its extra field may differ from
    // the directory's.
    const qint64 dataStart = entry->localOffset + localHeaderSize + u16(entry->localOffset + 26) +
                             u16(entry->localOffset + 28);
    if (dataStart + entry->compSize > m_bytes.size())
        return std::nullopt;
    switch (entry->method) {
    case stored:
        return m_bytes.mid(dataStart, entry->compSize);
    case deflated:
        return inflated(*entry, dataStart);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> ZipReader::inflated(const Entry& entry, qint64 dataStart) {
    if (entry.size < 1 || entry.size > m_limits.maxEntrySize ||
        m_inflatedTotal + entry.size > m_limits.maxTotalInflated)
        return std::nullopt;
    // Charged before inflating, so an entry that then fails still uses up budget.
    m_inflatedTotal += entry.size;
    QByteArray output(entry.size, '\0');
    const std::optional<qint64> written =
        inflateRaw(m_bytes.constData() + dataStart, entry.compSize, output.data(), entry.size);
    // An empty optional is unequal to any size, so this refuses broken and short streams alike.
    if (written != entry.size)
        return std::nullopt;
    return output;
}
