/*
 * Makes pictures for tests, as files or as encoded bytes. JPEGs are written by Qt first and get
 * their EXIF data from Exiv2 in a second pass over the finished file. Large PNGs are put together
 * chunk by chunk with zlib, so that no full picture is ever held in memory. Failures in several
 * helpers are reported through GoogleTest, so these belong inside a running test.
 */
#include "support/TestPhotos.h"

#include <QBuffer>
#include <QImageWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace TestPhotos {

namespace {

// Whole degrees, minutes and hundredths of seconds, as cameras write them.
std::string rationalDegrees(double value) {
    // The sign is dropped here, as EXIF keeps it apart in the N/S and E/W reference tags.
    const double absolute = std::abs(value);
    const int degrees = int(absolute);
    const int minutes = int((absolute - degrees) * 60);
    // The rest of a minute times 60 seconds times 100. For 52.52 the degrees are 52, the minutes
    // int(31.2) = 31, and 0.2 * 6000 gives 1200, so the text is "52/1 31/1 1200/100".
    const long centiseconds = std::lround(((absolute - degrees) * 60 - minutes) * 6000);
    return std::to_string(degrees) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(centiseconds) + "/100";
}

void writeExif(const QString& path, const std::optional<QDateTime>& taken, const std::optional<PhotoLocation>& place) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Reads what the file already holds, since writeMetadata() below writes the whole set back.
    // The assignments in between change only memory.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (taken)
        exif["Exif.Photo.DateTimeOriginal"] = taken->toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    if (place) {
        exif["Exif.GPSInfo.GPSLatitudeRef"] = place->latitude < 0 ? "S" : "N";
        exif["Exif.GPSInfo.GPSLatitude"] = rationalDegrees(place->latitude);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = place->longitude < 0 ? "W" : "E";
        exif["Exif.GPSInfo.GPSLongitude"] = rationalDegrees(place->longitude);
    }
    image->writeMetadata();
}

QByteArray bigEndian(quint32 value) {
    // PNG stores its numbers with the highest byte first: 300 becomes 00 00 01 2C.
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const char* type, const QByteArray& body) {
    const QByteArray typed = QByteArray(type) + body;
    // The checksum covers the type and the body but not the length, and the length counts the body
    // alone. An empty IEND chunk is thus 12 bytes: 4 of length, 4 of type, 4 of checksum.
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return bigEndian(quint32(body.size())) + typed + bigEndian(crc);
}

}

void writeJpeg(const QString& path, std::optional<QDateTime> taken, std::optional<PhotoLocation> place,
               QColor colour) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPEG"));
    if (taken || place)
        writeExif(path, taken, place);
}

void setModified(const QString& path, const QDateTime& modified) {
    QFile file(path);
    // Setting the time needs an open file; ReadWrite keeps the content, where WriteOnly alone
    // would truncate it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

QByteArray whiteJpeg(QSize size, QImage::Format format, bool progressive) {
    QImage image(size, format);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Progressive scans are an option of QImageWriter that QImage::save does not offer.
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QByteArray statingSize(QByteArray jpeg, QSize size) {
    // Starts behind the two bytes of the start marker, and the bound keeps at + 8, the last byte
    // changed, inside the data.
    for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
        const auto marker = static_cast<unsigned char>(jpeg.at(at + 1));
        // 0xC0 opens a baseline frame header and 0xC2 a progressive one. After the marker come two
        // bytes of length and one of precision, so the height lies at offset 5 and the width at 7,
        // each in 16 bits: 20000 is written as 4E 20.
        if (static_cast<unsigned char>(jpeg.at(at)) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[at + 5] = char(size.height() >> 8);
            jpeg[at + 6] = char(size.height() & 0xFF);
            jpeg[at + 7] = char(size.width() >> 8);
            jpeg[at + 8] = char(size.width() & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

QImage photo(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Sky over ground, with some grain, as a camera's noise keeps any file from being tiny.
            const int grain = int((uint(x * 7919 + y * 104729 + seed * 31) * 2654435761u) >> 28);
            const int sky = y < size.height() / 2;
            // The grain is the top four bits of a 32-bit product, so 0 to 15. The brightest
            // channel, the sky's blue, reaches at most 200 + 15 + 19 = 234 and stays within a
            // byte.
            line[x] = qRgb(sky ? 90 + grain : 60 + (x + seed) % 64 + grain, sky ? 140 + grain : 110 + grain,
                           sky ? 200 + grain + (y * 40) / size.height() : 50 + grain);
        }
    }
    return image;
}

QByteArray largePng(QSize size, bool colour) {
    // Light rows, and in the upper part a dark bar as a line of print would be.
    const int channels = colour ? 3 : 1;
    // Each PNG row starts with a filter byte, so a colour row 1000 pixels wide takes 3001 bytes.
    QByteArray light(size.width() * channels + 1, char(0xF0));
    light[0] = 0;  // filter: none
    QByteArray printed = light;
    // Dividing before multiplying by the channels keeps the bar on whole pixels; x + 1 steps over
    // the filter byte. A width of 1600 darkens pixels 100 to 799.
    for (int x = size.width() / 16 * channels; x < size.width() / 2 * channels; ++x)
        printed[x + 1] = char(0x10);
    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header.append(char(8)).append(char(colour ? 2 : 0)).append(QByteArray(3, '\0'));  // 8 bits, not interlaced

    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray data;
    std::vector<Bytef> out(1 << 20);
    for (int y = 0; y < size.height(); ++y) {
        // With a height of 1600 the bar covers rows 101 to 159.
        const QByteArray& row = y > size.height() / 16 && y < size.height() / 10 ? printed : light;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        // Z_FINISH comes only with the last row and closes the zlib stream, so all rows form one
        // stream in a single IDAT chunk.
        const int flush = y + 1 == size.height() ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer may mean that deflate holds more, so it is called
        // again until room is left over.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            data.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", QByteArray());
}

}

#pragma GCC diagnostic pop
