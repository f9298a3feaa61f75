#pragma once

#include "support/ScratchFolder.h"

// A scratch folder that is the photo library's folder while the object lives.
class PhotoLibraryFolder : public ScratchFolder {
public:
    PhotoLibraryFolder();
    ~PhotoLibraryFolder();
    PhotoLibraryFolder(const PhotoLibraryFolder&) = delete;
    PhotoLibraryFolder& operator=(const PhotoLibraryFolder&) = delete;
};
