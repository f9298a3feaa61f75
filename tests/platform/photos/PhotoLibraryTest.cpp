/*
 * Checks how a folder of files becomes a photo library: which files are listed, which date and
 * place each one gets, and how an id leads back to a file. An id is the file's path relative to
 * the folder, and the same id serves for reading the stored bytes and for making a thumbnail. Each
 * test fills its own scratch folder and then scans it directly or waits for the library's
 * asynchronous calls. Files without an EXIF date are given a modification time by the test, since
 * the order of results and the date ranges depend on it.
 */
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotoThumbnail.h"
#include "platform/photos/PictureReading.h"
#include "platform/store/UserDefaults.h"

#include "support/ScratchFolder.h"
#include "support/TestPhotos.h"
#include "support/TestTasks.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Dates lie in March 2025 in local time, so a test names just the day and the hour.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0));
}

class PhotoLibraryTest : public ::testing::Test {
protected:
    QString path(const QString& id) const { return photos.path(id); }

    // Must stay declared before library, which is built from its path; members are initialised in
    // the order they are declared.
    ScratchFolder photos;
    PhotoLibrary library{photos.path()};
};

}

TEST_F(PhotoLibraryTest, DatesComeFromExifElseFromTheFileAndPlacesFromGps) {
    TestPhotos::writeJpeg(path(u"Urlaub/strand.jpg"_s), at(14, 9), PhotoLocation{-33.8568, 151.2153});
    TestPhotos::writeJpeg(path(u"ohne-exif.jpg"_s), std::nullopt);
    TestPhotos::setModified(path(u"ohne-exif.jpg"_s), at(10, 8));
    photos.write(u"clip.mp4"_s, "not really a video");
    TestPhotos::setModified(path(u"clip.mp4"_s), at(12, 8));
    photos.write(u"notizen.txt"_s, "kein Foto");

    // Three of the four files are listed, as the text file is neither picture nor video. They come
    // newest first, on the 14th, 12th and 10th, whatever the order of writing.
    const QList<PhotoAsset> assets = PhotoLibrary::scan(photos.path());

    ASSERT_EQ(assets.size(), 3);
    EXPECT_EQ(assets[0].id, u"Urlaub/strand.jpg"_s);
    EXPECT_EQ(assets[0].created, at(14, 9));
    ASSERT_TRUE(assets[0].location);
    // EXIF stores a coordinate as degrees, minutes and seconds in fractions, so the value read
    // back may differ slightly from the one written.
    EXPECT_NEAR(assets[0].location->latitude, -33.8568, 1e-4);
    EXPECT_NEAR(assets[0].location->longitude, 151.2153, 1e-4);
    EXPECT_EQ(assets[1], (PhotoAsset{u"clip.mp4"_s, at(12, 8), std::nullopt, PhotoAsset::MediaType::video}));
    EXPECT_EQ(assets[2], (PhotoAsset{u"ohne-exif.jpg"_s, at(10, 8), std::nullopt, PhotoAsset::MediaType::image}));
}

TEST_F(PhotoLibraryTest, GpsOutsideTheEarthsRangeIsNoPlace) {
    const struct {
        PhotoLocation written;
        // The limits themselves, latitude -90 and longitude 180, still count as a place. Beyond
        // them the place is dropped but the photo stays in the list.
        bool kept;
    } cases[] = {{{-90, 180}, true}, {{90.5, 10}, false}, {{-95, 10}, false}, {{45, 180.5}, false}, {{45, -200}, false}};
    for (const auto& c : cases) {
        // A new folder for each case keeps the list at one entry, so assets[0] is the file just
        // written.
        const ScratchFolder folder;
        TestPhotos::writeJpeg(folder.path(u"bild.jpg"_s), at(14, 9), c.written);
        const QList<PhotoAsset> assets = PhotoLibrary::scan(folder.path());
        ASSERT_EQ(assets.size(), 1);
        EXPECT_EQ(assets[0].location.has_value(), c.kept) << c.written.latitude << ", " << c.written.longitude;
    }
}

TEST_F(PhotoLibraryTest, ARangeHoldsItsStartButNotItsEndAndNoVideos) {
    TestPhotos::writeJpeg(path(u"vorher.jpg"_s), at(9, 23));
    TestPhotos::writeJpeg(path(u"start.jpg"_s), at(10, 0));
    TestPhotos::writeJpeg(path(u"mitte.jpg"_s), at(11, 12));
    TestPhotos::writeJpeg(path(u"ende.jpg"_s), at(12, 0));
    photos.write(u"video.mov"_s, "video");
    // Lies within the range asked for, so nothing but its being a video keeps it out.
    TestPhotos::setModified(path(u"video.mov"_s), at(11, 13));

    // The start at midnight on the 10th is included and the end at midnight on the 12th is not, so
    // ranges that follow each other never share a photo.
    const QList<PhotoAsset> found = TestTasks::wait(library.images(at(10, 0), at(12, 0)));

    QStringList ids;
    for (const PhotoAsset& asset : found)
        ids.append(asset.id);
    EXPECT_EQ(ids, (QStringList{u"mitte.jpg"_s, u"start.jpg"_s}));
}

TEST_F(PhotoLibraryTest, TheNewestImageIsNeverAVideo) {
    TestPhotos::writeJpeg(path(u"alt.jpg"_s), at(1, 9));
    TestPhotos::writeJpeg(path(u"neu.jpg"_s), at(2, 9));
    photos.write(u"neuer.mp4"_s, "video");
    // Newer than both photos, so a search that looked at dates alone would return the video.
    TestPhotos::setModified(path(u"neuer.mp4"_s), at(3, 9));

    const std::optional<PhotoAsset> newest = TestTasks::wait(library.newestImage());

    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, u"neu.jpg"_s);
    // The folder does not exist: the answer is that there is no image, not an error.
    EXPECT_EQ(TestTasks::wait(PhotoLibrary(photos.path(u"leer"_s)).newestImage()), std::nullopt);
}

TEST_F(PhotoLibraryTest, ImageDataIsTheStoredFileAndAThumbnailFillsItsSize) {
    TestPhotos::writeJpeg(path(u"a/foto.jpg"_s), at(1, 9));
    QFile file(path(u"a/foto.jpg"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    EXPECT_EQ(TestTasks::wait(library.imageData(u"a/foto.jpg"_s)), file.readAll());
    const std::optional<QImage> thumbnail = TestTasks::wait(PhotoThumbnail::of(library, u"a/foto.jpg"_s, QSize(200, 200)));
    ASSERT_TRUE(thumbnail);
    // The larger of the two factors counts, 200 / 12, so the width becomes 16 × 200 / 12 = 266.7,
    // cut to 266.
    EXPECT_EQ(thumbnail->size(), QSize(266, 200));  // 16 × 12 scaled until both sides cover 200
    EXPECT_EQ(TestTasks::wait(library.imageData(u"fehlt.jpg"_s)), std::nullopt);
    EXPECT_EQ(TestTasks::wait(PhotoThumbnail::of(library, u"fehlt.jpg"_s, QSize(200, 200))), std::nullopt);
}

TEST_F(PhotoLibraryTest, AnIdNeverReachesOutsideTheFolder) {
    ScratchFolder outside;
    TestPhotos::writeJpeg(outside.path(u"geheim.jpg"_s), at(1, 9));
    TestPhotos::writeJpeg(path(u"innen/foto.jpg"_s), at(1, 9));
    // The link's own path lies within the folder and its target outside, so comparing names alone
    // would let it through.
    ASSERT_TRUE(QFile::link(outside.path(u"geheim.jpg"_s), path(u"link.jpg"_s)));
    // A relative path that climbs out of the folder with "..". The file it leads to exists, so a
    // refusal cannot come from its being missing.
    const QString climbing = QDir(photos.path()).relativeFilePath(outside.path(u"geheim.jpg"_s));

    // The result is the canonical path, with links resolved, which can differ from the scratch
    // folder's own path when that is reached through a link.
    EXPECT_EQ(PhotoLibrary::filePath(photos.path(), u"innen/foto.jpg"_s),
              QFileInfo(path(u"innen/foto.jpg"_s)).canonicalFilePath());
    // Besides the ways out of the folder, a subfolder and an empty id are refused, as neither
    // names a file.
    for (const QString& id : {climbing, outside.path(u"geheim.jpg"_s), u"link.jpg"_s, u"innen"_s, QString()})
        EXPECT_EQ(PhotoLibrary::filePath(photos.path(), id), std::nullopt) << id.toStdString();
    EXPECT_EQ(TestTasks::wait(library.imageData(climbing)), std::nullopt);
}

TEST_F(PhotoLibraryTest, TheFolderIsTheSettingElsePicturesAndAMissingOneGivesNoAccess) {
    auto settings = UserDefaults::open();
    // A value left by an earlier run would hide the fallback to the pictures folder.
    settings->remove(PhotoLibrary::folderKey);
    settings->sync();
    EXPECT_EQ(PhotoLibrary::configuredFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    UserDefaults::write(*settings, PhotoLibrary::folderKey, photos.path());
    EXPECT_EQ(PhotoLibrary().folder(), photos.path());
    // Removed again, so that later tests do not find a setting that points to a scratch folder of
    // this one.
    settings->remove(PhotoLibrary::folderKey);
    settings->sync();

    // The fixture's library was given its folder when it was built, so removing the setting does
    // not affect it.
    EXPECT_TRUE(TestTasks::wait(library.requestAccess()));
    EXPECT_FALSE(TestTasks::wait(PhotoLibrary(photos.path(u"fehlt"_s)).requestAccess()));
}

// Formats the library lists are shown as tiles and attached: a format Qt cannot read here
// would be a blank tile that cannot be attached.
TEST_F(PhotoLibraryTest, OnlyFormatsQtReadsHereAreListedAndWebpAndTiffAreAmongThem) {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    // Known without asking Qt: each must be one Qt reads here.
    for (const QString& suffix : {u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"tif"_s, u"tiff"_s, u"gif"_s, u"bmp"_s}) {
        EXPECT_TRUE(PictureReading::readsSuffix(suffix)) << suffix.toStdString();
        EXPECT_TRUE(readable.contains(suffix.toLatin1())) << suffix.toStdString();
    }

    // Whether Qt reads these depends on the plugins installed, so the test expects no fixed
    // answer, just that the library and Qt agree. The content is no picture at all: the suffix
    // decides whether a file is listed.
    for (const char* suffix : {"heic", "heif", "dng"}) {
        const QString name = u"bild."_s + QLatin1String(suffix);
        photos.write(name, "not a picture Qt reads");
        const bool listed = !PhotoLibrary::scan(photos.path()).isEmpty();
        EXPECT_EQ(listed, readable.contains(suffix)) << suffix;
        // Removed before the next suffix, as a file left over would make the next scan non-empty.
        QFile::remove(path(name));
    }
}

TEST_F(PhotoLibraryTest, WebpAndTiffPhotosGetThumbnails) {
    const QImage photo = TestPhotos::photo({800, 600});
    photos.write(u"adwaita-l.webp"_s, TestPhotos::encoded(photo, "WEBP", 80));
    photos.write(u"scan.tif"_s, TestPhotos::encoded(photo, "TIFF"));
    TestPhotos::setModified(path(u"adwaita-l.webp"_s), at(2, 9));
    TestPhotos::setModified(path(u"scan.tif"_s), at(1, 9));

    // The range runs from the start of the 1st to the start of the 3rd and takes in both files by
    // the times set above.
    const QList<PhotoAsset> found = TestTasks::wait(library.images(at(1, 0), at(3, 0)));
    ASSERT_EQ(found.size(), 2);
    for (const PhotoAsset& asset : found) {
        const std::optional<QImage> thumbnail = TestTasks::wait(PhotoThumbnail::of(library, asset.id, QSize(200, 200)));
        ASSERT_TRUE(thumbnail) << asset.id.toStdString();
        // 800 × 600 is scaled by 200 / 600 until the height covers 200; the width of 266.7 is cut
        // to 266.
        EXPECT_EQ(thumbnail->size(), QSize(266, 200)) << asset.id.toStdString();
    }
}
