#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

class InflateStream;

// Unpacks a body sent gzip- or deflate-encoded while it arrives, so that a byte cap counts the
// unpacked bytes: a small body that unpacks to gigabytes is given up at the cap instead of being
// unpacked whole first. Stacked codings ("gzip, deflate") are undone last one first, each
// handing the next a bounded piece at a time.
class BodyInflater {
public:
    // None for a body sent as it is. A coding we do not ask for gives an inflater that refuses
    // the first byte, so the body never passes as text.
    static std::unique_ptr<BodyInflater> forEncoding(const QByteArray& contentEncoding);
    // What a request offers, so that only these come back packed.
    static QByteArray acceptedEncodings();

    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;
    ~BodyInflater();

    // Adds the unpacked bytes of `packed` to `body`, and stops once `body` holds `limit` bytes.
    // False when the body cannot be unpacked.
    bool unpack(const QByteArray& packed, qint64 limit, QByteArray& body);
    // Whether all that arrived was unpacked to its end: a body cut off inside a stream is broken.
    bool isComplete() const;

private:
    BodyInflater(std::vector<std::unique_ptr<InflateStream>> stages, bool unpackable);
    bool drain(size_t stage, qint64 limit, QByteArray& body);

    std::vector<std::unique_ptr<InflateStream>> m_stages;  // the coding applied last comes first
    bool m_unpackable;
};
