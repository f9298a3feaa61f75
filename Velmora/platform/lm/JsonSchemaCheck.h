#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Checks a JSON value against the part of JSON Schema that structured answers use: type
// (also a list of types), enum, const, properties, required, additionalProperties false,
// items, minItems, maxItems, minimum, maximum, minLength, maxLength and anyOf.
namespace JsonSchemaCheck {
// The first rule the value breaks, with its path (e.g. "$.items[2].name"); none when valid.
std::optional<QString> firstViolation(const QJsonValue& value, const QJsonObject& schema);
}
