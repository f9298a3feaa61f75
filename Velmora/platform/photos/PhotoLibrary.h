#pragma once

#include "platform/photos/PhotoAsset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's photo library: a folder of image and video files in any depth of sub-folders.
// An item's date is its EXIF capture date, else the file's modification time. Every request
// reads the folder afresh, on a worker thread.
//
// The folder is the setting `photosFolder`; without it the user's Pictures folder.
class PhotoLibrary {
public:
    static const QString folderKey;

    PhotoLibrary();  // the folder from the settings, at each request
    explicit PhotoLibrary(QString folder);

    QString folder() const;
    // False when the folder cannot be read.
    QCoro::Task<bool> requestAccess() const;
    // The images created in [from, to), newest first.
    QCoro::Task<QList<PhotoAsset>> images(QDateTime from, QDateTime to) const;
    QCoro::Task<std::optional<PhotoAsset>> newestImage() const;
    // The file's bytes as stored; none for an unknown id.
    QCoro::Task<std::optional<QByteArray>> imageData(QString id) const;

    static QString configuredFolder();
    // Every item of the folder, newest first.
    static QList<PhotoAsset> scan(const QString& folder);
    // The file an id names, only when it lies inside the folder.
    static std::optional<QString> filePath(const QString& folder, const QString& id);

private:
    std::optional<QString> m_folder;
};
