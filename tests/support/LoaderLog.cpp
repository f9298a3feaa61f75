/*
 * Gathers the base names of the files the dynamic loader reported mapping, from every log that
 * shares the prefix.
 */
#include "support/LoaderLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace LoaderLog {

QStringList mappedLibraries(const QString& logPrefix) {
    QStringList mapped;
    const QFileInfo prefix(logPrefix);
    // The loader adds a dot and the process id to the prefix, so /tmp/log finds /tmp/log.123, one
    // file per process.
    for (const QString& name : prefix.dir().entryList({prefix.fileName() + u".*"_s})) {
        QFile file(prefix.dir().filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.contains("generating link map"))
                mapped.append(
                    QFileInfo(QString::fromLocal8Bit(line.mid(line.indexOf("file=") + 5).split(' ').first())).fileName());
        }
    }
    return mapped;
}

}
