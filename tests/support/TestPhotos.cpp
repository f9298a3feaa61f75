#include "support/TestPhotos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace TestPhotos {

namespace {

// Whole degrees, minutes and hundredths of seconds, as cameras write them.
std::string rationalDegrees(double value) {
    const double absolute = std::abs(value);
    const int degrees = int(absolute);
    const int minutes = int((absolute - degrees) * 60);
    const long centiseconds = std::lround(((absolute - degrees) * 60 - minutes) * 6000);
    return std::to_string(degrees) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(centiseconds) + "/100";
}

void writeExif(const QString& path, const std::optional<QDateTime>& taken, const std::optional<PhotoLocation>& place) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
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

}

#pragma GCC diagnostic pop
