/*
 * Unpacks compressed bytes in two steps: feed queues them, and pull inflates from the queue into
 * the caller's buffer as far as its room allows. Input left over waits for the next pull, and
 * isComplete tells at the end whether the data stopped at a stream's end. Once broken, the
 * inflater stays broken.
 */
#include "platform/net/InflateStream.h"

#include <algorithm>
#include <utility>
#include <zlib.h>

namespace {
constexpr qint64 outputStep = 64 * 1024;
constexpr qsizetype compactionThreshold = 64 * 1024;
}

InflateStream::InflateStream(int windowBits) : m_stream(std::make_unique<z_stream_s>()) {
    m_broken = inflateInit2(m_stream.get(), windowBits) != Z_OK;
}

InflateStream::~InflateStream() {
    inflateEnd(m_stream.get());
}

void InflateStream::feed(const QByteArray& packed) {
    m_pending += packed;
}

bool InflateStream::pull(qint64 room, QByteArray& out) {
    if (m_broken)
        return false;
    z_stream_s& stream = *m_stream;
    const qint64 end = out.size() + room;
    while (out.size() < end && m_used < m_pending.size()) {
        // Bytes after a finished stream begin another one, so the inflater forgets the old stream
        // before reading them.
        if (!std::exchange(m_inside, true))
            inflateReset(&stream);
        const qint64 before = out.size();
        const qint64 step = std::min(outputStep, end - before);
        out.resize(before + step);
        stream.next_in = reinterpret_cast<Bytef*>(m_pending.data() + m_used);
        stream.avail_in = uInt(m_pending.size() - m_used);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(step);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Trims the step to what inflate wrote: with 1,000 of 65,536 bytes left over, 64,536 stay.
        out.resize(before + step - stream.avail_out);
        m_used = m_pending.size() - stream.avail_in;
        if (status == Z_STREAM_END) {
            m_inside = false;
        } else if (status == Z_BUF_ERROR) {
            // No progress without more input; the stream is intact and goes on after the next
            // feed.
            break;
        } else if (status != Z_OK) {
            m_broken = true;
            return false;
        }
    }
    dropUsedInput();
    return true;
}

bool InflateStream::isComplete() const {
    return !m_broken && !m_inside && m_used == m_pending.size();
}

// A body that unpacks slowly is fed many pieces before they are used up.
void InflateStream::dropUsedInput() {
    if (m_used == m_pending.size()) {
        m_pending.clear();
        m_used = 0;
    } else if (m_used > compactionThreshold) {
        // Moving the rest forward costs a copy, so it waits until more than 64 KiB are used.
        m_pending.remove(0, m_used);
        m_used = 0;
    }
}
