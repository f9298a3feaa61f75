#pragma once

#include <QString>
#include <optional>

// Where the model file is: the setting "modelPath", else $VELMORA_MODEL, else the first
// *.gguf (by name, projectors left out) in the models folder of the data folder.
namespace ModelLocator {
std::optional<QString> modelPath();
// The image projector of that model: the setting "projectorPath", else the first
// mmproj*.gguf (by name) in the model's folder; none makes a text-only model.
std::optional<QString> projectorPath(const QString& modelPath);
QString modelsFolder();
}
