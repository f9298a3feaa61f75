#pragma once

#include <QByteArray>
#include <memory>

struct z_stream_s;

// One zlib inflater over bytes that arrive in pieces. Streams that follow each other are all
// unpacked, as gzip reads a file of several members; bytes after a stream that start no new
// one break it.
class InflateStream {
public:
    // zlib's window bits, which say the wrapping: gzip, zlib or either.
    explicit InflateStream(int windowBits);
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream();

    void feed(const QByteArray& packed);
    // Appends unpacked bytes to `out` until it grew by `room` or the fed bytes are used up.
    // False once the stream is broken.
    bool pull(qint64 room, QByteArray& out);
    // Every fed byte was unpacked and no stream stops halfway.
    bool isComplete() const;

private:
    void dropUsedInput();

    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_pending;
    qsizetype m_used = 0;  // bytes at the front of m_pending already unpacked
    bool m_inside = false;  // a stream has begun and not yet ended
    bool m_broken = false;
};
