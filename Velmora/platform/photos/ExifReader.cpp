#include "platform/photos/ExifReader.h"

#include "platform/photos/PhotoMetadata.h"
#include "platform/process/ModuleLoader.h"

namespace {
// exiv2 from the photo metadata module, loaded on first use; null without the module. Never
// deleted: a library scan may still run on a worker thread while the process exits.
PhotoMetadata* metadata() {
    static PhotoMetadata* const exiv2 =
        ModuleLoader::make<PhotoMetadata>(QStringLiteral("velmora-photo-metadata"), "velmoraPhotoMetadata");
    return exiv2;
}
}

namespace ExifReader {

// Without the module, as for a file exiv2 cannot read.
Facts read(const QString& path) {
    return metadata() ? metadata()->read(path) : Facts{};
}

}
