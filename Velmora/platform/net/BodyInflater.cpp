/*
 * Undoes the content codings of a body with a chain of zlib streams, one per coding. Each arriving
 * piece is fed to the first stream, and drain() then pulls the output through the chain until the
 * last stream writes into the caller's body. The streams keep their state between calls, so the
 * pieces have to come in order and isComplete() means something only after the last one.
 */
#include "platform/net/BodyInflater.h"

#include "platform/net/InflateStream.h"

#include <QList>
#include <algorithm>
#include <zlib.h>

namespace {
// gzip's header and trailer around the stream; 32 more lets zlib take either wrapping.
constexpr int gzipWindowBits = MAX_WBITS + 16;
constexpr int zlibOrGzipWindowBits = MAX_WBITS + 32;
// What one stage hands the next at a time, so a stage that unpacks without end fills no memory.
constexpr qint64 pieceBytes = 64 * 1024;
// Each stage holds a window of its own; no server stacks more than a couple.
constexpr size_t mostCodings = 4;

std::unique_ptr<InflateStream> streamFor(const QByteArray& coding) {
    if (coding == "gzip" || coding == "x-gzip")
        return std::make_unique<InflateStream>(gzipWindowBits);
    if (coding == "deflate")
        return std::make_unique<InflateStream>(zlibOrGzipWindowBits);
    return nullptr;
}
}

std::unique_ptr<BodyInflater> BodyInflater::forEncoding(const QByteArray& contentEncoding) {
    QList<QByteArray> codings;
    // Empty items and "identity" change nothing and are dropped, so "gzip, , identity" leaves one
    // coding and a missing header leaves none.
    for (const QByteArray& item : contentEncoding.split(',')) {
        const QByteArray coding = item.trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity")
            codings.append(coding);
    }
    if (codings.isEmpty())
        return nullptr;
    // Uses new because the constructor is private and make_unique cannot reach it.
    const auto refusing = [] { return std::unique_ptr<BodyInflater>(new BodyInflater({}, false)); };
    if (size_t(codings.size()) > mostCodings)
        return refusing();
    std::vector<std::unique_ptr<InflateStream>> stages;
    // "deflate, gzip" means gzip was applied last, so it has to be undone first.
    for (auto coding = codings.crbegin(); coding != codings.crend(); ++coding) {
        std::unique_ptr<InflateStream> stream = streamFor(*coding);
        if (!stream)
            return refusing();
        stages.push_back(std::move(stream));
    }
    return std::unique_ptr<BodyInflater>(new BodyInflater(std::move(stages), true));
}

QByteArray BodyInflater::acceptedEncodings() {
    return QByteArrayLiteral("gzip, deflate");
}

BodyInflater::BodyInflater(std::vector<std::unique_ptr<InflateStream>> stages, bool unpackable)
    : m_stages(std::move(stages)), m_unpackable(unpackable) {}

BodyInflater::~BodyInflater() = default;

bool BodyInflater::unpack(const QByteArray& packed, qint64 limit, QByteArray& body) {
    // A refusing inflater has no stages, so front() must not be reached.
    if (!m_unpackable)
        return packed.isEmpty();
    m_stages.front()->feed(packed);
    return drain(0, limit, body);
}

bool BodyInflater::isComplete() const {
    return std::all_of(m_stages.cbegin(), m_stages.cend(),
                       [](const std::unique_ptr<InflateStream>& stage) { return stage->isComplete(); });
}

bool BodyInflater::drain(size_t stage, qint64 limit, QByteArray& body) {
    InflateStream& stream = *m_stages[stage];
    // The last stage may only fill what is left: with a limit of 1001 and 900 bytes in the body,
    // it is asked for 101 more.
    if (stage + 1 == m_stages.size())
        return stream.pull(limit - body.size(), body);
    while (body.size() < limit) {
        QByteArray piece;
        if (!stream.pull(pieceBytes, piece))
            return false;
        // No output and no failure: this stage needs more input, which the next unpack() brings.
        if (piece.isEmpty())
            break;
        // Each piece is drained through the later stages before another is pulled, so little piles
        // up between them.
        m_stages[stage + 1]->feed(piece);
        if (!drain(stage + 1, limit, body))
            return false;
    }
    return true;
}
