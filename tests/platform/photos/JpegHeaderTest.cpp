#include "platform/photos/JpegHeader.h"
#include "platform/photos/PictureReading.h"
#include "support/TestPhotos.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
QByteArray jpeg(QImage::Format format, bool progressive) {
    return TestPhotos::whiteJpeg({64, 48}, format, progressive);
}

QByteArray statingSize(const QByteArray& jpeg, QSize size) {
    return TestPhotos::statingSize(jpeg, size);
}

QByteArray hugeProgressive() {
    return statingSize(jpeg(QImage::Format_RGB32, true), {22500, 33300});
}
}

// A progressive JPEG is held whole as coefficients (64 of two bytes a block, colour at half
// resolution both ways); one decoded row by row holds nothing of the sort.
TEST(JpegHeader, TellsTheSizeAndWhatTheDecoderHoldsWhole) {
    const struct {
        const char* what;
        QByteArray file;
        QSize size;
        bool progressive;
        qint64 wholeImageBytes;
    } cases[] = {
        {"baseline colour", jpeg(QImage::Format_RGB32, false), {64, 48}, false, 0},
        {"baseline, huge", statingSize(jpeg(QImage::Format_RGB32, false), {22500, 33300}), {22500, 33300}, false, 0},
        {"progressive colour", jpeg(QImage::Format_RGB32, true), {64, 48}, true, (8 * 6 + 2 * 4 * 3) * 128},
        {"progressive grey", jpeg(QImage::Format_Grayscale8, true), {64, 48}, true, 8 * 6 * 128},
        {"progressive, huge", hugeProgressive(), {22500, 33300}, true,
         (qint64(2814) * 4164 + 2 * qint64(1407) * 2082) * 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<JpegHeader::Frame> frame = JpegHeader::frame(c.file);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size, c.size);
        EXPECT_EQ(frame->progressive, c.progressive);
        EXPECT_EQ(frame->wholeImageBytes, c.wholeImageBytes);
    }
}

TEST(JpegHeader, GivesNothingForWhatIsNoWholeHeader) {
    const QByteArray file = jpeg(QImage::Format_RGB32, true);
    for (const QByteArray& bytes : {QByteArray(), TestPhotos::png(QImage(8, 8, QImage::Format_RGB32)), file.left(40),
                                    QByteArray("\xFF\xD8\xFF\xC2\xFF\xFF", 6)})
        EXPECT_EQ(JpegHeader::frame(bytes), std::nullopt) << bytes.toHex().left(40).toStdString();
}

// 22,500 × 33,300 pixels, progressive: gigabytes in the decoder even when decoded to an eighth.
TEST(PictureReading, AHugeProgressiveJpegIsRefusedBeforeItIsDecoded) {
    QByteArray huge = hugeProgressive();
    QBuffer buffer(&huge);
    QImageReader reader(&buffer);
    EXPECT_FALSE(PictureReading::decodesWithinBounds(reader));
    EXPECT_TRUE(PictureReading::readScaled(reader, 2000, Qt::KeepAspectRatio).isNull());

    QByteArray small = jpeg(QImage::Format_RGB32, true);
    QBuffer smallBuffer(&small);
    QImageReader smallReader(&smallBuffer);
    EXPECT_TRUE(PictureReading::decodesWithinBounds(smallReader));
    EXPECT_EQ(PictureReading::readScaled(smallReader, 2000, Qt::KeepAspectRatio).size(), QSize(64, 48));
}

// The decoder's own memory is held to what the reader may allocate for pixels: the drawing
// helper, allowed 1024 MB, reads a progressive JPEG of 10,000 × 10,000 pixels (300 MB of
// coefficients) that the app's own 256 MB refuse.
TEST(PictureReading, TheDecodersMemoryIsBoundByTheReadersAllocationLimit) {
    QByteArray file = statingSize(jpeg(QImage::Format_RGB32, true), {10000, 10000});
    const struct {
        int megabytes;
        bool within;
    } cases[] = {{256, false}, {1024, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        QBuffer buffer(&file);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(c.megabytes);
        EXPECT_EQ(PictureReading::decodesWithinBounds(reader), c.within);
    }
}
