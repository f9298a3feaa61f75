#pragma once

#include <QString>

// Where the assistant keeps its files: the data folder (~/.local/share/Velmora) and a
// private folder for temporary files such as exports to open. Both are created on use,
// readable by the owner alone.
namespace DataFolder {
QString path();
QString filePath(const QString& fileName);

// The folder, created when missing, readable by the owner alone.
QString privateFolder(const QString& path);

// $XDG_RUNTIME_DIR/velmora, or a folder in the cache when there is no runtime folder.
QString temporaryPath();
QString temporaryFilePath(const QString& baseName, const QString& extension);

// A base name that cannot leave the folder or hide in it: separators, colons and control
// characters become "_", leading dots and blanks go, the length is capped, and the name
// always ends in "." + extension.
QString safeTemporaryName(const QString& baseName, const QString& extension);

// Points both folders elsewhere (tests); an empty path restores the default.
void overridePaths(const QString& dataPath, const QString& temporaryPath);
}
