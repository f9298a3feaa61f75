/*
 * Finds the model and its projector by trying sources in turn and returning the first that yields
 * a path. A path from a setting or the environment is returned without a check that the file
 * exists; only the folder searches look at real files.
 */
#include "platform/lm/ModelLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString projectorPattern = QStringLiteral("mmproj*.gguf");

// An empty value counts as unset, so the search moves on to the next source.
std::optional<QString> configured(const QString& key) {
    const QString value = QSettings().value(key).toString();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

std::optional<QString> firstByName(const QDir& folder, const QString& pattern) {
    const QStringList found = folder.entryList({pattern}, QDir::Files, QDir::Name);
    return found.isEmpty() ? std::nullopt : std::optional(folder.filePath(found.first()));
}
}

namespace ModelLocator {

std::optional<QString> modelPath() {
    if (const auto path = configured(QStringLiteral("modelPath"))) {
        return path;
    }
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_MODEL");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QDir folder(modelsFolder());
    // Projectors end in .gguf too and would match the search below: with mmproj-a.gguf and
    // small.gguf in the folder, the first name is skipped and small.gguf returned.
    const QStringList projectors = folder.entryList({projectorPattern}, QDir::Files);
    for (const QString& name : folder.entryList({QStringLiteral("*.gguf")}, QDir::Files, QDir::Name)) {
        if (!projectors.contains(name)) {
            return folder.filePath(name);
        }
    }
    return std::nullopt;
}

std::optional<QString> projectorPath(const QString& modelPath) {
    if (const auto path = configured(QStringLiteral("projectorPath"))) {
        return path;
    }
    return firstByName(QFileInfo(modelPath).dir(), projectorPattern);
}

QString modelsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Velmora/models");
}

}
