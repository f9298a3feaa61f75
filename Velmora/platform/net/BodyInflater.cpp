#include "platform/net/BodyInflater.h"

#include <algorithm>
#include <zlib.h>

namespace {
// gzip's header and trailer around the stream; 32 more lets zlib take either wrapping.
constexpr int gzipWindowBits = MAX_WBITS + 16;
constexpr int zlibOrGzipWindowBits = MAX_WBITS + 32;
constexpr qint64 outputStep = 64 * 1024;
}

std::unique_ptr<BodyInflater> BodyInflater::forEncoding(const QByteArray& contentEncoding) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip")
        return std::unique_ptr<BodyInflater>(new BodyInflater(gzipWindowBits));
    if (encoding == "deflate")
        return std::unique_ptr<BodyInflater>(new BodyInflater(zlibOrGzipWindowBits));
    return nullptr;
}

QByteArray BodyInflater::acceptedEncodings() {
    return QByteArrayLiteral("gzip, deflate");
}

BodyInflater::BodyInflater(int windowBits) : m_stream(std::make_unique<z_stream_s>()) {
    m_broken = inflateInit2(m_stream.get(), windowBits) != Z_OK;
}

BodyInflater::~BodyInflater() {
    inflateEnd(m_stream.get());
}

bool BodyInflater::unpack(const QByteArray& packed, qint64 limit, QByteArray& body) {
    if (m_broken)
        return false;
    // Whatever follows the end of the stream is no part of the body.
    if (m_ended)
        return true;
    z_stream_s& stream = *m_stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    while (body.size() < limit && (stream.avail_in > 0 || stream.avail_out == 0)) {
        const qint64 before = body.size();
        const qint64 room = std::min(outputStep, limit - before);
        body.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(body.data() + before);
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        body.resize(before + room - stream.avail_out);
        if (status == Z_STREAM_END) {
            m_ended = true;
            return true;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            m_broken = true;
            return false;
        }
        if (status == Z_BUF_ERROR || body.size() == before)
            break;
    }
    return true;
}
