#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <utility>

// Argument schemas of model tools.
namespace ToolSchema {
// An object of plain, required string properties in the given order, each with the guide
// the model reads: {name, guide}.
QJsonObject strings(const QList<std::pair<QString, QString>>& properties);
}
