#pragma once

#include "documents/GeneratedFile.h"

#include <QString>
#include <optional>

// Hands generated files on: into the private temporary folder, and from there to the
// desktop's default application.
namespace Exporter {
// Writes the file into the temporary folder under its name (made safe, the extension of
// its format forced) and gives the path; none when the file could not be written.
std::optional<QString> tempURL(const GeneratedFile& file);
// Writes the file as tempURL does and opens it with the default application. A failed
// write opens nothing, so an older file of the same name is never shown in its place.
void open(const GeneratedFile& file);
}
