/*
 * Checks a JSON value against a schema by recursive descent and reports the first rule it breaks,
 * or nothing when it fits. check() tests the type and the choices first, then passes the value on
 * to the rules for its kind; objects and arrays call check() again for their children. Each level
 * extends the path, so a message names the spot, such as "$.items[0].name: not of type string".
 * Keywords the code does not look up have no effect.
 */
#include "platform/lm/JsonSchemaCheck.h"

#include <QJsonArray>
#include <cmath>

namespace {
using Violation = std::optional<QString>;

// Declared ahead because checkChoices(), checkObject() and checkArray() call it recursively.
Violation check(const QJsonValue& value, const QJsonObject& schema, const QString& path);

Violation fail(const QString& path, const QString& rule) {
    return path + QStringLiteral(": ") + rule;
}

bool hasType(const QJsonValue& value, const QString& type) {
    if (type == QLatin1String("string")) return value.isString();
    if (type == QLatin1String("boolean")) return value.isBool();
    if (type == QLatin1String("object")) return value.isObject();
    if (type == QLatin1String("array")) return value.isArray();
    if (type == QLatin1String("null")) return value.isNull();
    if (type == QLatin1String("number")) return value.isDouble();
    if (type == QLatin1String("integer")) {
        // JSON numbers are held as doubles, so 3.0 passes as an integer, while 3.5 is cut to 3 and
        // differs.
        return value.isDouble() && std::trunc(value.toDouble()) == value.toDouble();
    }
    return true;  // an unknown type name constrains nothing
}

Violation checkType(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    const QJsonValue type = schema.value(QLatin1String("type"));
    if (type.isString()) {
        return hasType(value, type.toString()) ? Violation() : fail(path, "not of type " + type.toString());
    }
    // A list of types is satisfied by any one of them.
    if (type.isArray()) {
        for (const QJsonValue& candidate : type.toArray()) {
            if (hasType(value, candidate.toString())) return std::nullopt;
        }
        return fail(path, QStringLiteral("of none of the allowed types"));
    }
    // A schema without a type accepts every type.
    return std::nullopt;
}

// The three keywords add up: a value that passes const and enum must still match an anyOf
// alternative if there are any listed.
Violation checkChoices(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    if (schema.contains(QLatin1String("const")) && value != schema.value(QLatin1String("const"))) {
        return fail(path, QStringLiteral("not the constant value"));
    }
    if (schema.contains(QLatin1String("enum")) && !schema.value(QLatin1String("enum")).toArray().contains(value)) {
        return fail(path, QStringLiteral("not one of the allowed values"));
    }
    if (schema.contains(QLatin1String("anyOf"))) {
        for (const QJsonValue& option : schema.value(QLatin1String("anyOf")).toArray()) {
            // No violation means the alternative fits. The reasons why the others failed are
            // dropped, and an empty list matches nothing.
            if (!check(value, option.toObject(), path)) return std::nullopt;
        }
        return fail(path, QStringLiteral("matches no alternative"));
    }
    return std::nullopt;
}

// Both limits are inclusive and apply only when present: with minItems 2, a size of 2 passes and 1
// fails. The keyword names are passed in, so the same test serves numbers, string lengths and
// array sizes.
Violation checkBounds(const QJsonObject& schema, const QString& path, double size,
                      const char* low, const char* high) {
    if (schema.contains(QLatin1String(low)) && size < schema.value(QLatin1String(low)).toDouble()) {
        return fail(path, QStringLiteral("below ") + QLatin1String(low));
    }
    if (schema.contains(QLatin1String(high)) && size > schema.value(QLatin1String(high)).toDouble()) {
        return fail(path, QStringLiteral("above ") + QLatin1String(high));
    }
    return std::nullopt;
}

Violation checkObject(const QJsonObject& object, const QJsonObject& schema, const QString& path) {
    const QJsonObject properties = schema.value(QLatin1String("properties")).toObject();
    // Required names are checked first, so a missing member is reported before a wrong one.
    for (const QJsonValue& name : schema.value(QLatin1String("required")).toArray()) {
        if (!object.contains(name.toString())) {
            return fail(path, QStringLiteral("missing ") + name.toString());
        }
    }
    // Only a literal false closes the object; an absent keyword reads as undefined, which does not
    // equal false.
    const bool closed = schema.value(QLatin1String("additionalProperties")) == QJsonValue(false);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString childPath = path + QLatin1Char('.') + it.key();
        if (properties.contains(it.key())) {
            if (auto violation = check(it.value(), properties.value(it.key()).toObject(), childPath)) {
                return violation;
            }
        } else if (closed) {
            return fail(childPath, QStringLiteral("not allowed"));
        }
    }
    return std::nullopt;
}

Violation checkArray(const QJsonArray& array, const QJsonObject& schema, const QString& path) {
    if (auto violation = checkBounds(schema, path, array.size(), "minItems", "maxItems")) {
        return violation;
    }
    // Without "items" this is an empty schema, which accepts any element.
    const QJsonObject items = schema.value(QLatin1String("items")).toObject();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (auto violation = check(array.at(i), items, path + QStringLiteral("[%1]").arg(i))) {
            return violation;
        }
    }
    return std::nullopt;
}

Violation check(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    // The type comes first because the later rules follow the value's actual kind: a string where
    // a number is wanted would otherwise be measured by its length.
    if (auto violation = checkType(value, schema, path)) return violation;
    if (auto violation = checkChoices(value, schema, path)) return violation;
    if (value.isObject()) return checkObject(value.toObject(), schema, path);
    if (value.isArray()) return checkArray(value.toArray(), schema, path);
    if (value.isDouble()) return checkBounds(schema, path, value.toDouble(), "minimum", "maximum");
    if (value.isString()) {
        // Counts code points instead of UTF-16 units, so an emoji outside the basic plane has
        // length 1, not 2.
        return checkBounds(schema, path, value.toString().toUcs4().size(), "minLength", "maxLength");
    }
    return std::nullopt;
}
}

namespace JsonSchemaCheck {

// "$" stands for the root value, and every reported path starts with it.
std::optional<QString> firstViolation(const QJsonValue& value, const QJsonObject& schema) {
    return check(value, schema, QStringLiteral("$"));
}

}
