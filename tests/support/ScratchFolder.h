#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for file tests, removed with the object.
class ScratchFolder {
public:
    QString path() const;
    QString path(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    // The file's bytes, or "<unreadable>" so a missing file never equals expected content.
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
