#pragma once

#include <QString>
#include <QStringList>

// What the dynamic loader wrote with LD_DEBUG=files to the files LD_DEBUG_OUTPUT begins.
namespace LoaderLog {
// The file names of the libraries and modules the process mapped.
QStringList mappedLibraries(const QString& logPrefix);
}
