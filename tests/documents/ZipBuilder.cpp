/*
 * Collects entries and lays them out as a zip archive in memory: local headers with their data,
 * then the central directory, then the end record with the comment. One pass over the entries
 * fills the archive and the directory side by side, because each directory record needs the offset
 * of its local header. Sizes, method and flags are written as the entry asks, even if they don't
 * fit the data. Building changes nothing in the builder, so it can be repeated.
 */
#include "ZipBuilder.h"

#include "support/PackedBodies.h"

#include <QtEndian>
#include <zlib.h>

namespace {
// Zip fields are little-endian, whatever the byte order of the machine.
void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Only method 8 compresses. Any other number goes into the headers while the data stays as it is,
// so method 12 gives an entry whose header names a method its bytes don't follow.
QByteArray payload(const ZipBuilder::Entry& entry) {
    return entry.method == 8 ? ZipBuilder::deflated(entry.data) : entry.data;
}

// Zip checksums cover the uncompressed data, so this takes the entry's data and not the payload.
quint32 crcOf(const QByteArray& data) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}
}

ZipBuilder& ZipBuilder::add(Entry entry) {
    m_entries.append(std::move(entry));
    return *this;
}

// Leaves the method at its default, so the data is deflated.
ZipBuilder& ZipBuilder::add(const QString& name, const QByteArray& data) {
    return add(Entry{name, data});
}

ZipBuilder& ZipBuilder::setComment(const QByteArray& comment) {
    m_comment = comment;
    return *this;
}

QByteArray ZipBuilder::deflated(const QByteArray& data) {
    return PackedBodies::rawDeflate(data);
}

QByteArray ZipBuilder::build() const {
    QByteArray archive;
    QByteArray directory;
    for (const Entry& entry : m_entries) {
        const QByteArray name = entry.name.toUtf8();
        const QByteArray data = payload(entry);
        // Only the uncompressed size can be declared falsely; the compressed size and the checksum
        // always match the data.
        const quint32 size = entry.declaredSize.value_or(quint32(entry.data.size()));
        const quint32 crc = crcOf(entry.data);
        // Taken before the header is appended, so it points at the header's first byte.
        const quint32 offset = quint32(archive.size());
        const quint16 flags = entry.dataDescriptor ? 0x0008 : 0;

        put32(archive, 0x04034b50);
        put16(archive, 20);
        put16(archive, flags);
        put16(archive, quint16(entry.method));
        put32(archive, 0);  // time and date
        // With a descriptor the local checksum and both sizes are zero, and flag bit 3 says that
        // they follow the data. The directory below has the values in either case.
        put32(archive, entry.dataDescriptor ? 0 : crc);
        put32(archive, entry.dataDescriptor ? 0 : quint32(data.size()));
        put32(archive, entry.dataDescriptor ? 0 : size);
        put16(archive, quint16(name.size()));
        put16(archive, 0);
        archive += name + data;
        if (entry.dataDescriptor) {
            put32(archive, 0x08074b50);
            put32(archive, crc);
            put32(archive, quint32(data.size()));
            put32(archive, size);
        }

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, quint16(entry.method));
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, size);
        put16(directory, quint16(name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += name;
    }
    // Has to be read before the directory is appended, since the end record points to its start.
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same
    // here. Its 16 bits hold at most 65535 entries.
    put16(archive, quint16(m_entries.size()));
    put16(archive, quint16(m_entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, quint16(m_comment.size()));
    return archive + m_comment;
}
