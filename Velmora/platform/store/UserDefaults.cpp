#include "platform/store/UserDefaults.h"

#include <QStandardPaths>

namespace UserDefaults {

QString defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmora/Velmora.conf");
}

std::unique_ptr<QSettings> open(const QString& filePath) {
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
