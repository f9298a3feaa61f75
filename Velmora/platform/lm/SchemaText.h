#pragma once

#include <QByteArray>
#include <QJsonObject>

// A JSON schema as the text the model reads and its grammar is built from. QJsonObject
// sorts keys, but the model writes properties in the order the text lists them: a schema
// declares that order in "required", so the text lists the properties in that order,
// then any that are not required, by name. This holds for nested schemas too.
namespace SchemaText {
QByteArray write(const QJsonObject& schema);
}
