/*
 * Points the photo library's folder setting at the scratch folder; the end removes the setting and
 * does not bring back an earlier value.
 */
#include "support/PhotoLibraryFolder.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/store/UserDefaults.h"

PhotoLibraryFolder::PhotoLibraryFolder() {
    UserDefaults::write(*UserDefaults::open(), PhotoLibrary::folderKey, path());
}

PhotoLibraryFolder::~PhotoLibraryFolder() {
    auto settings = UserDefaults::open();
    settings->remove(PhotoLibrary::folderKey);
    settings->sync();
}
