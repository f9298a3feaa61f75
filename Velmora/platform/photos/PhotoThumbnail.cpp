/*
 * Finds an image's file through the library and decodes it on a worker, first near the wanted
 * size, then scaled to cover it.
 */
#include "platform/photos/PhotoThumbnail.h"

#include "platform/photos/PictureReading.h"
#include "platform/process/Workers.h"

#include <QCoroFuture>
#include <QImageReader>
#include <algorithm>

namespace {
std::optional<QImage> scaledImage(const QString& folder, const QString& id, const QSize& size) {
    const std::optional<QString> path = PhotoLibrary::filePath(folder, id);
    if (!path)
        return std::nullopt;
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    // For 200 × 100, a 4000 × 3000 image is decoded to about 267 × 200, then scaled below to 200 ×
    // 150.
    const QImage image = PictureReading::readScaled(reader, std::max(size.width(), size.height()),
                                                    Qt::KeepAspectRatioByExpanding);
    if (image.isNull())
        return std::nullopt;
    // This also enlarges small images, which readScaled never does.
    return image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
}
}

namespace PhotoThumbnail {

QCoro::Task<std::optional<QImage>> of(PhotoLibrary library, QString id, QSize size) {
    auto reading = Workers::run(scaledImage, library.folder(), id, size);
    std::optional<QImage> image = co_await reading;
    co_return image;
}

}
