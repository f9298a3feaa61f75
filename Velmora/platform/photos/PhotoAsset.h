#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Where a photo was taken, in degrees (north and east positive).
struct PhotoLocation {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const PhotoLocation&) const = default;
};

// One item of the photo library.
struct PhotoAsset {
    enum class MediaType { image, video };

    QString id;  // the file's path relative to the library folder, with "/" separators
    QDateTime created;
    std::optional<PhotoLocation> location;
    MediaType mediaType = MediaType::image;

    bool operator==(const PhotoAsset&) const = default;
};
