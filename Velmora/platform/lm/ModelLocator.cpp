#include "platform/lm/ModelLocator.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace ModelLocator {

std::optional<QString> modelPath() {
    const QString configured = QSettings().value(QStringLiteral("modelPath")).toString();
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_MODEL");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QDir folder(modelsFolder());
    const QStringList found = folder.entryList({QStringLiteral("*.gguf")}, QDir::Files, QDir::Name);
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return folder.filePath(found.first());
}

QString modelsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Velmora/models");
}

}
