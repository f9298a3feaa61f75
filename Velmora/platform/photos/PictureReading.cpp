#include "platform/photos/PictureReading.h"

#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace {
// Several large pictures sent at once would each hold their full-size pixels together.
QMutex largeDecoding;

bool isLarge(const QSize& stored) {
    return !stored.isValid() || qint64(stored.width()) * stored.height() * 4 > PictureReading::largeBytes;
}
}

namespace PictureReading {

QImage readScaled(QImageReader& reader, int side, Qt::AspectRatioMode mode) {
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
