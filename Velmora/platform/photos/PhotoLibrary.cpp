/*
 * Lists the photos and videos under a folder and hands out their dates, places and bytes. Listing
 * and reading requests settle the folder first, then run a plain function on a worker. Listings go
 * through scan, which turns files into assets and sorts them newest first; reads go through
 * filePath, which checks the id. Nothing is cached here, so the ids alone tie a listing to a later
 * read.
 */
#include "platform/photos/PhotoLibrary.h"

#include "documents/Drawing.h"
#include "platform/photos/ExifReader.h"
#include "platform/process/Workers.h"
#include "platform/store/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoroFuture>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QString PhotoLibrary::folderKey = u"photosFolder"_s;

namespace {

// Photo formats, of which only those Qt reads here count: a file that cannot be shown would
// be a blank tile that cannot be attached.
const QStringList photoSuffixes{u"jpg"_s, u"jpeg"_s, u"png"_s, u"heic"_s, u"heif"_s, u"tif"_s,
                                u"tiff"_s, u"webp"_s, u"gif"_s, u"bmp"_s, u"dng"_s};
const QStringList videoSuffixes{u"mp4"_s, u"mov"_s, u"m4v"_s, u"avi"_s, u"mkv"_s, u"webm"_s};

// Without the drawing module no picture can be shown.
bool readsPictures(const QString& suffix) {
    Drawing* const drawing = Drawing::parts();
    return drawing && drawing->readsPictureSuffix(suffix);
}

std::optional<PhotoAsset> assetOf(const QDir& root, const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    // An image Qt cannot read is dropped, while a video is listed by its suffix alone.
    const bool image = photoSuffixes.contains(suffix) && readsPictures(suffix);
    if (!image && !videoSuffixes.contains(suffix))
        return std::nullopt;
    // Only images are searched for EXIF, so a video is dated by its modification time and has no
    // location.
    const ExifReader::Facts facts = image ? ExifReader::read(file.filePath()) : ExifReader::Facts{};
    return PhotoAsset{
        .id = root.relativeFilePath(file.filePath()),
        .created = facts.taken.value_or(file.lastModified()),
        .location = facts.location,
        .mediaType = image ? PhotoAsset::MediaType::image : PhotoAsset::MediaType::video,
    };
}

// Ties keep the order of their ids, so a listing never shuffles between requests.
bool newerFirst(const PhotoAsset& a, const PhotoAsset& b) {
    if (a.created != b.created)
        return a.created > b.created;
    // Relative paths are unique within one scan, so this settles every tie although std::sort is
    // not stable.
    return a.id < b.id;
}

QList<PhotoAsset> imagesIn(const QString& folder, const QDateTime& from, const QDateTime& to) {
    QList<PhotoAsset> found;
    // With the end left out, adjoining ranges share no photo: one created exactly at midnight
    // falls only in the later day.
    for (const PhotoAsset& asset : PhotoLibrary::scan(folder))
        if (asset.mediaType == PhotoAsset::MediaType::image && asset.created >= from && asset.created < to)
            found.append(asset);
    return found;
}

std::optional<PhotoAsset> newestIn(const QString& folder) {
    // The scan is newest first, so the first image met is the answer; newer videos are passed
    // over.
    for (const PhotoAsset& asset : PhotoLibrary::scan(folder))
        if (asset.mediaType == PhotoAsset::MediaType::image)
            return asset;
    return std::nullopt;
}

std::optional<QByteArray> bytesOf(const QString& folder, const QString& id) {
    const std::optional<QString> path = PhotoLibrary::filePath(folder, id);
    // A refused id still needs a name here, but the test of path below comes first, so that file
    // is never opened.
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}

PhotoLibrary::PhotoLibrary() = default;

PhotoLibrary::PhotoLibrary(QString folder) : m_folder(std::move(folder)) {}

QString PhotoLibrary::configuredFolder() {
    const QString configured = UserDefaults::open()->value(folderKey).toString();
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString PhotoLibrary::folder() const {
    return m_folder ? *m_folder : configuredFolder();
}

QCoro::Task<bool> PhotoLibrary::requestAccess() const {
    // Listing a folder takes read permission; reaching the files in it takes execute permission
    // too.
    const QFileInfo info(folder());
    co_return info.isDir() && info.isReadable() && info.isExecutable();
}

QCoro::Task<QList<PhotoAsset>> PhotoLibrary::images(QDateTime from, QDateTime to) const {
    // The folder is settled before the work is handed over, and no member is used after the
    // co_await.
    auto reading = Workers::run(imagesIn, folder(), from, to);
    QList<PhotoAsset> found = co_await reading;
    co_return found;
}

QCoro::Task<std::optional<PhotoAsset>> PhotoLibrary::newestImage() const {
    auto reading = Workers::run(newestIn, folder());
    std::optional<PhotoAsset> newest = co_await reading;
    co_return newest;
}

// The id is taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<QByteArray>> PhotoLibrary::imageData(QString id) const {
    auto reading = Workers::run(bytesOf, folder(), id);
    std::optional<QByteArray> bytes = co_await reading;
    co_return bytes;
}

QList<PhotoAsset> PhotoLibrary::scan(const QString& folder) {
    const QDir root(folder);
    QList<PhotoAsset> assets;
    // Hidden files are left out, and so are the contents of linked folders, as FollowSymlinks is
    // not set.
    QDirIterator files(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (std::optional<PhotoAsset> asset = assetOf(root, files.fileInfo()))
            assets.append(std::move(*asset));
    }
    std::sort(assets.begin(), assets.end(), newerFirst);
    return assets;
}

// Ids come back from saved chats: one that climbs out of the folder, directly or through a
// link, names no photo.
std::optional<QString> PhotoLibrary::filePath(const QString& folder, const QString& id) {
    // QDir::filePath returns an absolute path unchanged, ignoring the folder.
    if (id.isEmpty() || QDir::isAbsolutePath(id))
        return std::nullopt;
    // Canonical paths have links and ".." resolved, and are empty when nothing exists there.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(QDir(folder).filePath(id));
    const QString path = file.canonicalFilePath();
    // The added slash keeps out siblings: "/photos-old/a.jpg" starts with "/photos" but not with
    // "/photos/". An empty root would let every path match.
    if (root.isEmpty() || !file.isFile() || !path.startsWith(root + u'/'))
        return std::nullopt;
    return path;
}
