/*
 * Writes pictures byte by byte. The raster formats state the size the caller asks for but carry
 * only a few bytes of pixel data, while the SVG multiplies its drawing work through nested
 * references. PNG stores its numbers big-endian, the other raster formats here little-endian, so
 * each field goes through the helper for its format.
 */
#include "support/HostilePictures.h"

#include <QtEndian>
#include <zlib.h>

namespace {
template <typename T>
QByteArray littleEndian(T value) {
    // The type of the argument sets the field's length, so the casts at the calls matter:
    // quint16(1) gives 01 00, quint32(1) gives 01 00 00 00.
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template <typename T>
QByteArray bigEndian(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typed = type + data;
    // The checksum covers the type and the data but not the length. zlib returns it as an unsigned
    // long, which may be eight bytes wide, so it is narrowed to the four that PNG stores.
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc);
}

// One TIFF directory entry of type SHORT (3) or LONG (4) with one value.
QByteArray tiffEntry(quint16 tag, quint16 type, quint32 value) {
    // The value field has four bytes for either type, so a SHORT is padded: 8 becomes 08 00 00 00.
    // That keeps an entry at 2 + 2 + 4 + 4 = 12 bytes, which the offset in tiffStating counts on.
    const QByteArray field = type == 3 ? littleEndian(quint16(value)) + QByteArray(2, '\0') : littleEndian(value);
    return littleEndian(tag) + littleEndian(type) + littleEndian(quint32(1)) + field;
}

// `pixels`: the bit depth and the colour type.
QByteArray pngOfPixelsStating(QSize size, const QByteArray& pixels) {
    // With the two bytes of `pixels` the header has the 13 bytes PNG requires. The literal's
    // length is given because its zero bytes would otherwise end the string.
    const QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height())) + pixels +
                              QByteArray("\x00\x00\x00", 3);  // deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(16, '\0')) +
           pngChunk("IEND", {});
}
}

namespace HostilePictures {

QByteArray nestedUses(int levels, int uses) {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
                     "<defs>\n<g id=\"l0\"><path d=\"M0 0L40 40\" stroke=\"black\"/></g>\n";
    // Each group refers only to the one before it, so there is no cycle. The path is drawn `uses`
    // to the power of `levels` times: 3 levels of 10 uses draw it 1000 times.
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int use = 0; use < uses; ++use)
            svg += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\" x=\"" + QByteArray::number(use) + "\"/>";
        svg += "</g>\n";
    }
    return svg + "</defs>\n<use xlink:href=\"#l" + QByteArray::number(levels) + "\"/>\n</svg>\n";
}

QByteArray pngStating(QSize size) {
    return pngOfPixelsStating(size, QByteArray("\x08\x06", 2));  // 8 bits of RGBA
}

QByteArray oneBitPngStating(QSize size) {
    return pngOfPixelsStating(size, QByteArray("\x01\x00", 2));  // 1 bit of grey
}

QByteArray gifStating(QSize size) {
    // GIF has 16 bits for a side, so 65535 is the largest it can state; 65536 would be written as
    // 0.
    const QByteArray width = littleEndian(quint16(size.width()));
    const QByteArray height = littleEndian(quint16(size.height()));
    // A colour table of two entries, then one image of the whole screen.
    return "GIF89a" + width + height + QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xff\xff\xff", 6) +
           ',' + littleEndian(quint16(0)) + littleEndian(quint16(0)) + width + height + '\0' +
           QByteArray("\x02\x02\x44\x01\x00;", 6);
}

QByteArray bmpStating(QSize size) {
    const QByteArray info = littleEndian(quint32(40)) + littleEndian(qint32(size.width())) +
                            littleEndian(qint32(size.height())) + littleEndian(quint16(1)) + littleEndian(quint16(24)) +
                            QByteArray(24, '\0');  // no compression, sizes and colours left to the reader
    // The pixels start after the 14-byte file header and the 40-byte info header, at 54, and their
    // 16 bytes bring the file to 70.
    return "BM" + littleEndian(quint32(14 + 40 + 16)) + QByteArray(4, '\0') + littleEndian(quint32(14 + 40)) + info +
           QByteArray(16, '\0');
}

QByteArray tiffStating(QSize size) {
    // The offset of the pixels: the file header, the entry count, nine entries of 12 bytes and the
    // offset of the next directory make 122. It must change with the number of entries.
    constexpr quint32 pixels = 8 + 2 + 9 * 12 + 4;
    // TIFF wants the entries in ascending order of their tags.
    const QByteArray entries = tiffEntry(256, 4, quint32(size.width())) + tiffEntry(257, 4, quint32(size.height())) +
                               tiffEntry(258, 3, 8) + tiffEntry(259, 3, 1) + tiffEntry(262, 3, 1) +
                               tiffEntry(273, 4, pixels) + tiffEntry(277, 3, 1) + tiffEntry(278, 4, 1) +
                               tiffEntry(279, 4, quint32(size.width()));
    // The directory begins at byte 8, right behind this header, and the zero after the entries
    // says that no other directory follows.
    return QByteArray("II*\0", 4) + littleEndian(quint32(8)) + littleEndian(quint16(9)) + entries +
           littleEndian(quint32(0)) + QByteArray(16, '\0');
}

}
