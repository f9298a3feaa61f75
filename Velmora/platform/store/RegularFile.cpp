#include "platform/store/RegularFile.h"

#include <QFile>

#include <sys/stat.h>

namespace RegularFile {

bool isSomethingElse(const QString& path) {
    struct stat status {};
    // stat() looks at the target without opening it, so a FIFO does not wait for a writer.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return !S_ISREG(status.st_mode);
}

FileRead read(const QString& path, qint64 maxBytes) {
    if (isSomethingElse(path))
        return {ReadStatus::failed, {}, QStringLiteral("%1: not a file").arg(path)};
    return AtomicFile::read(path, maxBytes);
}

}
