#pragma once

#include "platform/photos/PhotoAsset.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The capture date and place a camera wrote into an image file's EXIF block.
// Read by the photo metadata module, loaded on first use.
namespace ExifReader {

struct Facts {
    std::optional<QDateTime> taken;
    std::optional<PhotoLocation> location;

    bool operator==(const Facts&) const = default;
};

// Nothing for a file without EXIF, or one exiv2 cannot read.
Facts read(const QString& path);

}
