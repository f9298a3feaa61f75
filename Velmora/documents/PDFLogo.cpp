#include "documents/PDFLogo.h"

#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {
constexpr int maxPixelSize = 800;

// Upright (the file's orientation applied) and reduced to fit, never enlarged.
QImage reduced(const QByteArray& imageFile) {
    QBuffer buffer;
    buffer.setData(imageFile);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelSize)
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}

namespace PDFLogo {
QString path() {
    return DataFolder::filePath(QStringLiteral("pdf-logo.png"));
}

bool isSet() {
    return QFile::exists(path());
}

std::optional<QImage> image() {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Always written as PNG: naming the format, not guessing it, keeps Qt from loading every
    // image-format plugin to ask each about the file.
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool save(const QByteArray& imageFile) {
    const QImage image = reduced(imageFile);
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    return AtomicFile::write(path(), png).ok;
}

void remove() {
    QFile::remove(path());
}
}
