#include "documents/Exporter.h"

#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"

#include <QDesktopServices>
#include <QUrl>

namespace Exporter {

std::optional<QString> tempURL(const GeneratedFile& file) {
    const QString path = DataFolder::temporaryFilePath(file.name, extension(file.format));
    if (!AtomicFile::write(path, file.data).ok)
        return std::nullopt;
    return path;
}

void open(const GeneratedFile& file) {
    if (const std::optional<QString> path = tempURL(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}

}
