#pragma once

#include "platform/photos/PhotoMetadata.h"

// exiv2's EXIF reader, built into the photo metadata module (ExifReader loads it).
class Exiv2Reader final : public PhotoMetadata {
public:
    // Nothing for a file without EXIF, or one exiv2 cannot read.
    ExifReader::Facts read(const QString& path) override;
};
