#include "platform/store/UserDefaults.h"

#include "platform/store/DataFolder.h"
#include "platform/store/FileLock.h"
#include "platform/store/IniText.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace {
constexpr QFile::Permissions ownerBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions othersBits = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

// A settings file the user made read-only stays as it is; the mode alone would not stop root.
bool isReadOnly(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && !(file.permissions() & QFile::WriteOwner);
}

bool readSettings(QIODevice& device, QSettings::SettingsMap& settings) {
    settings = IniText::decode(device.readAll());
    return true;
}

// QSettings hands a QSaveFile over the settings file. Qt 6.4's commit() reports success
// after a failed flush and puts a cut file in place of the old one: flush and check what
// arrived first, so a failed write leaves the old file and reports the failure.
bool writeSettings(QIODevice& device, const QSettings::SettingsMap& settings) {
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file || isReadOnly(file->fileName()))
        return false;
    const QByteArray text = IniText::encode(settings);
    return file->write(text) == text.size() && file->flush() && file->size() == text.size();
}

// Whether QSettings can make or take its lock file here: a folder, a FIFO or a link in its
// place (also one that leads nowhere) is none, and no waiting changes that.
bool canHoldLock(const QString& lockPath) {
    struct stat place {};
    if (::lstat(QFile::encodeName(lockPath).constData(), &place) != 0)
        return errno == ENOENT;
    return S_ISREG(place.st_mode);
}

QSettings::Format iniThroughCheckedWrites() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), readSettings, writeSettings);
    return format;
}

// The file holds the user's own instructions: the owner's alone, like the data folder. A
// wider mode is narrowed; a stricter one (read-only) is the user's choice and stays.
void keepPrivate(const QString& filePath) {
    QFile file(filePath);
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return;
    }
    // Only the mode's bits: Qt's "User" flags say what this process may do, which for root
    // is everything.
    const QFile::Permissions current = file.permissions();
    if (current & othersBits)
        file.setPermissions(current & ownerBits);
}
}

namespace UserDefaults {

QString defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmora/Velmora.conf");
}

std::unique_ptr<QSettings> open(const QString& filePath) {
    // QSettings replaces the file keeping its permissions, so they are set before.
    DataFolder::privateFolder(QFileInfo(filePath).absolutePath());
    keepPrivate(filePath);
    return std::make_unique<QSettings>(filePath, iniThroughCheckedWrites());
}

bool switchValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return !(value.typeId() == QMetaType::QString && value.toString() == QLatin1String("false"));
}

bool write(QSettings& settings, const QString& key, const QVariant& value) {
    const QString lockPath = settings.fileName() + QStringLiteral(".lock");
    // QSettings would wait for such a lock without end; the value is not even taken, as
    // QSettings writes what it holds when it goes.
    if (!canHoldLock(lockPath))
        return false;
    settings.setValue(key, value);
    // QSettings waits for its lock file until the file is 30 s old when it names no holder
    // (an empty one left by a kill); a lock no living process holds is none.
    FileLock::removeAbandoned(lockPath);
    // A QSettings keeps its first error for good; a fresh one over the same file (sharing
    // its pending changes) tells whether this write reached the disk.
    QSettings writer(settings.fileName(), settings.format());
    writer.sync();
    settings.sync();
    return writer.status() == QSettings::NoError;
}

}
