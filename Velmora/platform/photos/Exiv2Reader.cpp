#include "platform/photos/Exiv2Reader.h"

#include <QFile>
#include <QTimeZone>
#include <mutex>

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace Qt::Literals::StringLiterals;

namespace {

using ExifReader::Facts;

// Its XMP parser is not thread-safe until initialised once; its warnings about odd files
// are no concern of the user.
void prepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? nullptr : &*found;
}

QString text(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Exifdatum* datum = find(exif, key);
    return datum ? QString::fromStdString(datum->toString()).trimmed() : QString();
}

// "+01:00" as written beside the date, when the camera knew its zone.
std::optional<QTimeZone> offsetZone(const QString& offset) {
    const QTime time = QTime::fromString(offset.mid(1), u"HH:mm"_s);
    if (offset.size() != 6 || !time.isValid() || (offset[0] != u'+' && offset[0] != u'-'))
        return std::nullopt;
    const int seconds = (time.hour() * 60 + time.minute()) * 60;
    return QTimeZone(offset[0] == u'-' ? -seconds : seconds);
}

// EXIF dates carry no zone: they are the camera's local time, read as the user's own
// unless an offset tag says otherwise.
std::optional<QDateTime> takenDate(const Exiv2::ExifData& exif) {
    QString stamp = text(exif, "Exif.Photo.DateTimeOriginal");
    QString offset = text(exif, "Exif.Photo.OffsetTimeOriginal");
    if (stamp.isEmpty()) {
        stamp = text(exif, "Exif.Image.DateTime");
        offset = text(exif, "Exif.Photo.OffsetTime");
    }
    QDateTime taken = QDateTime::fromString(stamp, u"yyyy:MM:dd HH:mm:ss"_s);
    if (!taken.isValid())
        return std::nullopt;
    if (const std::optional<QTimeZone> zone = offsetZone(offset))
        taken.setTimeZone(*zone);
    return taken;
}

// Degrees, minutes and seconds as three rationals.
std::optional<double> degrees(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Exifdatum* datum = find(exif, key);
    if (!datum || datum->count() != 3)
        return std::nullopt;
    double value = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = datum->toRational(i);
        if (part.second == 0)
            return std::nullopt;
        value += double(part.first) / part.second / unit;
    }
    return value;
}

std::optional<PhotoLocation> location(const Exiv2::ExifData& exif) {
    const std::optional<double> latitude = degrees(exif, "Exif.GPSInfo.GPSLatitude");
    const std::optional<double> longitude = degrees(exif, "Exif.GPSInfo.GPSLongitude");
    if (!latitude || !longitude)
        return std::nullopt;
    // No place on earth (the sign is in the reference tags): a broken or forged tag.
    if (!(*latitude >= 0 && *latitude <= 90 && *longitude >= 0 && *longitude <= 180))
        return std::nullopt;
    const bool south = text(exif, "Exif.GPSInfo.GPSLatitudeRef") == u"S"_s;
    const bool west = text(exif, "Exif.GPSInfo.GPSLongitudeRef") == u"W"_s;
    return PhotoLocation{south ? -*latitude : *latitude, west ? -*longitude : *longitude};
}

}

Facts Exiv2Reader::read(const QString& path) {
    prepareLibrary();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        return Facts{takenDate(exif), location(exif)};
    } catch (const std::exception&) {
        return Facts{};
    }
}

#pragma GCC diagnostic pop

// The module's factory.
extern "C" Q_DECL_EXPORT PhotoMetadata* velmoraPhotoMetadata() {
    return new Exiv2Reader;
}
