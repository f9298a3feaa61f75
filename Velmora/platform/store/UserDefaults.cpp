#include "platform/store/UserDefaults.h"

#include "platform/store/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace UserDefaults {

QString defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmora/Velmora.conf");
}

std::unique_ptr<QSettings> open(const QString& filePath) {
    // The file holds the user's own instructions: the owner's alone, like the data folder.
    // QSettings replaces the file keeping its permissions, so a new one is made private first.
    DataFolder::privateFolder(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    if (!file.exists())
        file.open(QIODevice::WriteOnly);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

bool switchValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return !(value.typeId() == QMetaType::QString && value.toString() == QLatin1String("false"));
}

bool write(QSettings& settings, const QString& key, const QVariant& value) {
    settings.setValue(key, value);
    // A QSettings keeps its first error for good; a fresh one over the same file (sharing
    // its pending changes) tells whether this write reached the disk.
    QSettings writer(settings.fileName(), settings.format());
    writer.sync();
    settings.sync();
    return writer.status() == QSettings::NoError;
}

}
