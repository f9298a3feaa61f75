/*
 * Packs a whole body with a single deflate call; the sign and size of the window bits tell zlib
 * which wrapper to write.
 */
#include "support/PackedBodies.h"

#include <zlib.h>

namespace PackedBodies {

namespace {
QByteArray packed(const QByteArray& bytes, int windowBits, int level = Z_BEST_SPEED, int memoryLevel = 8) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for these settings, so one call with Z_FINISH has room to
    // end the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
}

QByteArray gzip(const QByteArray& bytes) {
    return packed(bytes, MAX_WBITS + 16);
}

QByteArray zlib(const QByteArray& bytes) {
    return packed(bytes, MAX_WBITS);
}

QByteArray rawDeflate(const QByteArray& bytes) {
    // Negative window bits leave out the header and the checksum.
    return packed(bytes, -MAX_WBITS, Z_BEST_COMPRESSION, 9);
}

}
