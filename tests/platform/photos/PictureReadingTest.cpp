#include "platform/photos/PictureReading.h"

#include "support/TestPhotos.h"

#include <QBuffer>
#include <gtest/gtest.h>

// A JPEG reader allowed far fewer megabytes than the photo takes at full size (48 MB) reads
// it all the same: it is decoded straight at the size it is used at. (Qt's PNG reader scales
// while reading too, but judges the limit by the full size.)
TEST(PictureReading, APictureIsDecodedAtTheSizeItIsUsedAt) {
    const QByteArray photo = TestPhotos::encoded(TestPhotos::photo({4000, 3000}), "JPEG", 90);
    const struct {
        const char* what;
        QByteArray file;
        int megabytesAllowed;
        int side;
        Qt::AspectRatioMode mode;
        QSize read;
    } cases[] = {
        {"JPEG photo for the model", photo, 16, 2000, Qt::KeepAspectRatio, {2000, 1500}},
        {"JPEG photo for a tile", photo, 16, 200, Qt::KeepAspectRatioByExpanding, {266, 200}},
        {"PNG of 16,000 x 16,000", TestPhotos::largePng({16000, 16000}), 1024, 2000, Qt::KeepAspectRatio,
         {2000, 2000}},
        {"WebP photo", TestPhotos::encoded(TestPhotos::photo({2400, 1800}), "WEBP", 80), 256, 1200,
         Qt::KeepAspectRatio, {1200, 900}},
        {"small picture, never enlarged", TestPhotos::png(TestPhotos::photo({100, 50})), 256, 2000,
         Qt::KeepAspectRatio, {100, 50}},
    };
    for (const auto& c : cases) {
        QByteArray file = c.file;
        QBuffer buffer(&file);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(c.megabytesAllowed);
        const QImage image = PictureReading::readScaled(reader, c.side, c.mode);
        EXPECT_EQ(image.size(), c.read) << c.what << ": " << reader.errorString().toStdString();
    }
}

TEST(PictureReading, OnlySuffixesOfFormatsQtReadsAreReadable) {
    QStringList readable;
    for (const QString suffix : {"jpg", "PNG", "webp", "tiff", "nosuchformat", "", "svg"}) {
        if (PictureReading::readsSuffix(suffix))
            readable.append(suffix);
    }
    // svg: read by a plugin the app does not list, found by asking Qt.
    EXPECT_EQ(readable, (QStringList{"jpg", "PNG", "webp", "tiff", "svg"}));
}
