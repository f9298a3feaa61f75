#include "platform/photos/PictureReading.h"

#include "platform/photos/JpegHeader.h"

#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace {
// Several large pictures sent at once would each hold their full-size pixels together.
QMutex largeDecoding;

// Where a JPEG's frame header is: after its metadata, which takes some hundred kilobytes at most.
constexpr qint64 jpegHeadBytes = qint64(4) * 1024 * 1024;

bool isLarge(const QSize& stored) {
    return !stored.isValid() || qint64(stored.width()) * stored.height() * 4 > PictureReading::largeBytes;
}
}

namespace PictureReading {

bool decodesWithinBounds(QImageReader& reader) {
    if (reader.format() != "jpeg" || !reader.device())
        return true;
    const std::optional<JpegHeader::Frame> frame = JpegHeader::frame(reader.device()->peek(jpegHeadBytes));
    return !frame || frame->wholeImageBytes <= mostDecoderBytes;
}

QImage readScaled(QImageReader& reader, int side, Qt::AspectRatioMode mode) {
    if (!decodesWithinBounds(reader))
        return {};
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const QSize fitted = stored.scaled(side, side, mode);
        if (fitted.width() < stored.width())
            reader.setScaledSize(fitted);
    }
    std::optional<QMutexLocker<QMutex>> oneAtATime;
    if (isLarge(stored))
        oneAtATime.emplace(&largeDecoding);
    return reader.read();
}

QStringList readableSuffixes(const QStringList& suffixes) {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QStringList readable;
    for (const QString& suffix : suffixes) {
        if (formats.contains(suffix.toLower().toLatin1()))
            readable.append(suffix);
    }
    return readable;
}

}
