#include "support/Word97File.h"

#include <QtEndian>
#include <array>

namespace {
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 unused = 0xFFFFFFFF;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr int sectorBytes = 512;
// Both streams at the size from which a compound file keeps them in whole sectors, so no
// mini stream is needed.
constexpr int streamBytes = 4096;
constexpr int streamSectors = streamBytes / sectorBytes;
constexpr quint32 textOffset = 0x800;

template <typename T>
void put(QByteArray& bytes, int offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
}

QByteArray directoryEntry(const QString& name, quint8 type, quint32 left, quint32 child, quint32 start, quint32 size) {
    QByteArray entry(128, '\0');
    for (int index = 0; index < name.size(); ++index)
        put<quint16>(entry, index * 2, name.at(index).unicode());
    put<quint16>(entry, 64, quint16((name.size() + 1) * 2));
    put<quint8>(entry, 66, type);
    put<quint8>(entry, 67, 1);  // black
    put<quint32>(entry, 68, left);
    put<quint32>(entry, 72, unused);
    put<quint32>(entry, 76, child);
    put<quint32>(entry, 116, start);
    put<quint32>(entry, 120, size);
    return entry;
}

QByteArray header() {
    QByteArray bytes(sectorBytes, '\0');
    bytes.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    put<quint16>(bytes, 0x18, 0x3E);      // minor version
    put<quint16>(bytes, 0x1A, 3);         // major version: 512-byte sectors
    put<quint16>(bytes, 0x1C, 0xFFFE);    // little-endian
    put<quint16>(bytes, 0x1E, 9);         // sector shift
    put<quint16>(bytes, 0x20, 6);         // mini sector shift
    put<quint32>(bytes, 0x2C, 1);         // FAT sectors
    put<quint32>(bytes, 0x30, 1);         // first directory sector
    put<quint32>(bytes, 0x38, streamBytes);
    put<quint32>(bytes, 0x3C, endOfChain);  // no mini FAT
    put<quint32>(bytes, 0x44, endOfChain);  // no DIFAT sectors
    put<quint32>(bytes, 0x4C, 0);           // the FAT is sector 0
    for (int index = 1; index < 109; ++index)
        put<quint32>(bytes, 0x4C + 4 * index, unused);
    return bytes;
}

// Sector 0 the FAT, 1 the directory, then the two streams as chains of whole sectors.
QByteArray allocationTable() {
    QByteArray bytes(sectorBytes, '\xFF');
    put<quint32>(bytes, 0, fatSector);
    put<quint32>(bytes, 4, endOfChain);
    for (int first : {2, 2 + streamSectors}) {
        for (int sector = first; sector < first + streamSectors; ++sector)
            put<quint32>(bytes, sector * 4, sector + 1 < first + streamSectors ? quint32(sector + 1) : endOfChain);
    }
    return bytes;
}

QByteArray directory() {
    QByteArray bytes = directoryEntry(QStringLiteral("Root Entry"), 5, unused, 1, endOfChain, 0)
                       + directoryEntry(QStringLiteral("WordDocument"), 2, 2, unused, 2, streamBytes)
                       + directoryEntry(QStringLiteral("1Table"), 2, unused, unused, 2 + streamSectors, streamBytes)
                       + QByteArray(128, '\0');
    for (int offset : {68, 72, 76})
        put<quint32>(bytes, 3 * 128 + offset, unused);
    return bytes;
}
}

namespace Word97File {

QByteArray withText(const QString& paragraph) {
    const QByteArray text = paragraph.toLatin1() + '\r';
    const auto characters = quint32(text.size());

    // The piece table: one piece of 8-bit text (the flag 0x40000000 on twice its offset).
    QByteArray table(streamBytes, '\0');
    const int clxBytes = 1 + 4 + 2 * 4 + 8;
    put<quint8>(table, 0, 2);
    put<quint32>(table, 1, 16);
    put<quint32>(table, 5, 0);
    put<quint32>(table, 9, characters);
    put<quint32>(table, 15, (textOffset * 2) | 0x40000000);
    const int styles = 0x100;
    const int styleBytes = 2 + 18;
    put<quint16>(table, styles, 18);      // the header's length; no styles follow
    put<quint16>(table, styles + 4, 10);  // bytes of a style's base

    QByteArray document(streamBytes, '\0');
    put<quint16>(document, 0x00, 0xA5EC);  // Word
    put<quint16>(document, 0x02, 0xC1);    // Word 97
    put<quint16>(document, 0x0A, 0x0200);  // the table stream is 1Table
    put<quint16>(document, 0x0C, 0xBF);
    put<quint32>(document, 0x18, textOffset);
    put<quint32>(document, 0x1C, textOffset + characters);
    put<quint16>(document, 0x20, 14);
    put<quint16>(document, 0x3E, 22);
    put<quint32>(document, 0x40, textOffset + characters);
    put<quint32>(document, 0x4C, characters);
    put<quint16>(document, 0x98, 0x5D);
    put<quint32>(document, 0xA2, styles);
    put<quint32>(document, 0xA6, styleBytes);
    put<quint32>(document, 0x1A2, 0);
    put<quint32>(document, 0x1A6, clxBytes);
    document.replace(int(textOffset), text.size(), text);

    return header() + allocationTable() + directory() + document + table;
}

}
