#pragma once

#include "platform/store/FileOutcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Setting an undecodable data file aside before anything new is written over it.
namespace Quarantine {
// "<stem>.unlesbar-<Unix seconds>.json", the seconds with their fraction cut off.
QString unreadableName(const QString& stem, const QDateTime& moment);

// An earlier copy "<stem>.unlesbar-*.json" beside the file with the same bytes; empty
// when there is none.
QString identicalCopy(const QString& filePath, const QString& stem);

// The copies "<stem>.unlesbar-<digits>.json" set aside in `folder`, oldest name first.
QStringList copiesIn(const QString& folder, const QString& stem);

// Copies the file byte for byte to `newFileName` in the same folder. Fails, and leaves
// the other file alone, when that name already exists.
FileOutcome copyAside(const QString& filePath, const QString& newFileName);
}
