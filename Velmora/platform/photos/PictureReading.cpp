#include "platform/photos/PictureReading.h"

#include "platform/photos/JpegHeader.h"

#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {
// Several large pictures sent at once would each hold their full-size pixels together.
QMutex largeDecoding;

// Where a JPEG's frame header is: after its metadata, which takes some hundred kilobytes at most.
constexpr qint64 jpegHeadBytes = qint64(4) * 1024 * 1024;

// Width and height from a BMP's file and DIB headers: 16-bit in the oldest header (12
// bytes), 32-bit, the height signed, in all later ones.
QSize bmpSize(const QByteArray& head) {
    if (head.size() < 26 || !head.startsWith("BM"))
        return {};
    const uchar* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (qFromLittleEndian<quint32>(bytes + 14) == 12)
        return QSize(qFromLittleEndian<quint16>(bytes + 18), qFromLittleEndian<quint16>(bytes + 20));
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    return height == std::numeric_limits<qint32>::min() ? QSize() : QSize(width, std::abs(height));
}

bool isLarge(const QSize& stored) {
    return !stored.isValid() || qint64(stored.width()) * stored.height() * 4 > PictureReading::largeBytes;
}
}

namespace PictureReading {

bool decodesWithinBounds(QImageReader& reader) {
    if (reader.format() != "jpeg" || !reader.device())
        return true;
    const std::optional<JpegHeader::Frame> frame = JpegHeader::frame(reader.device()->peek(jpegHeadBytes));
    // A limit of 0 is none, for pixels as here.
    const qint64 mostBytes = qint64(reader.allocationLimit()) * 1024 * 1024;
    return !frame || mostBytes == 0 || frame->wholeImageBytes <= mostBytes;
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

QSize statedSize(QImageReader& reader) {
    const QSize size = reader.size();
    QIODevice* device = reader.device();
    if (size.isValid() || !device || device->isSequential())
        return size;
    // Where a refused header left the device, the file's start is read again.
    const qint64 position = device->pos();
    device->seek(0);
    const QSize bmp = bmpSize(device->peek(26));
    device->seek(position);
    return bmp.isValid() && !bmp.isEmpty() ? bmp : QSize();
}

bool readsSuffix(const QString& suffix) {
    static const QStringList installed{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"),
                                       QStringLiteral("gif"), QStringLiteral("bmp")};
    const QString lower = suffix.toLower();
    if (installed.contains(lower))
        return true;
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return !lower.isEmpty() && formats.contains(lower.toLatin1());
}

}
