#pragma once

#include <QString>
#include <optional>

// Where the model file is: the setting "modelPath", else $VELMORA_MODEL, else the first
// *.gguf (by name) in the models folder of the data folder.
namespace ModelLocator {
std::optional<QString> modelPath();
QString modelsFolder();
}
