#pragma once

#include <QByteArray>
#include <memory>

struct z_stream_s;

// Unpacks a body sent gzip- or deflate-encoded while it arrives, so that a byte cap counts the
// unpacked bytes: a small body that unpacks to gigabytes is given up at the cap instead of being
// unpacked whole first.
class BodyInflater {
public:
    // None for a body sent as it is, or in an encoding we do not ask for.
    static std::unique_ptr<BodyInflater> forEncoding(const QByteArray& contentEncoding);
    // What a request offers, so that only these come back packed.
    static QByteArray acceptedEncodings();

    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;
    ~BodyInflater();

    // Adds the unpacked bytes of `packed` to `body`, and stops once `body` holds `limit` bytes.
    // False when the stream is broken.
    bool unpack(const QByteArray& packed, qint64 limit, QByteArray& body);

private:
    explicit BodyInflater(int windowBits);

    std::unique_ptr<z_stream_s> m_stream;
    bool m_ended = false;
    bool m_broken = false;
};
