/*
 * Reads and writes whole files by their names inside a temporary folder.
 */
#include "support/ScratchFolder.h"

#include <QFile>

QString ScratchFolder::path() const {
    return m_dir.path();
}

QString ScratchFolder::path(const QString& name) const {
    return m_dir.filePath(name);
}

void ScratchFolder::write(const QString& name, const QByteArray& bytes) const {
    // QFile creates no folders, so any subfolder in `name` must exist. A failure ends the whole
    // test program.
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path(name)));
}

QByteArray ScratchFolder::read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
