#pragma once

#include "platform/photos/ExifReader.h"

// Reads what a camera wrote into an image file. Implemented in the photo metadata module
// (over exiv2), so inline throughout: the module links none of the app's code.
class PhotoMetadata {
public:
    virtual ~PhotoMetadata() = default;

    virtual ExifReader::Facts read(const QString& path) = 0;
};
