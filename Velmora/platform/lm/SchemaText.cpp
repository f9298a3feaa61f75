/*
 * Writes a schema as compact JSON by walking it recursively, because the order of properties has
 * to differ from the sorted order QJsonObject keeps. writeSchema() looks at each keyword: those
 * that hold schemas are written by the helpers, which call back into it, and the rest goes to
 * QJsonDocument unchanged. Only the names under "properties" are reordered; the keywords
 * themselves stay sorted.
 */
#include "platform/lm/SchemaText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {
QByteArray writeSchema(const QJsonObject& schema);

// Plain JSON for everything that holds no schema (enum lists, defaults, descriptions).
QByteArray plain(const QJsonValue& value) {
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    // QJsonDocument takes only an object or an array at the top, so a single value is wrapped in
    // an array and the brackets are cut off again: true becomes [true], then true. Strings get
    // their quotes and escapes this way, which member() relies on for keys.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray member(const QString& key, const QByteArray& value) {
    return plain(key) + ':' + value;
}

QByteArray object(const QByteArrayList& members) {
    return '{' + members.join(',') + '}';
}

// A keyword such as "additionalProperties" may hold a plain true or false instead of a schema.
QByteArray schemaOrPlain(const QJsonValue& value) {
    return value.isObject() ? writeSchema(value.toObject()) : plain(value);
}

QByteArray schemaList(const QJsonValue& value) {
    if (!value.isArray()) {
        return plain(value);
    }
    QByteArrayList items;
    for (const QJsonValue& item : value.toArray()) {
        items.append(schemaOrPlain(item));
    }
    return '[' + items.join(',') + ']';
}

// Names in `order` come first, skipping repeats and those without a schema, then the rest in
// sorted order. Properties a, b, c with the order c, x, a, c are written as c, a, b.
QByteArray schemaMap(const QJsonObject& schemas, const QStringList& order) {
    QStringList names;
    for (const QString& name : order) {
        if (schemas.contains(name) && !names.contains(name)) {
            names.append(name);
        }
    }
    for (const QString& name : schemas.keys()) {
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    QByteArrayList members;
    for (const QString& name : names) {
        members.append(member(name, schemaOrPlain(schemas.value(name))));
    }
    return object(members);
}

// Without a "required" array the list is empty, and schemaMap() falls back to sorted names.
QStringList requiredOrder(const QJsonObject& schema) {
    QStringList order;
    for (const QJsonValue& name : schema.value(QLatin1String("required")).toArray()) {
        order.append(name.toString());
    }
    return order;
}

QByteArray writeSchema(const QJsonObject& schema) {
    QByteArrayList members;
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("properties") && value.isObject()) {
            members.append(member(key, schemaMap(value.toObject(), requiredOrder(schema))));
        } else if ((key == QLatin1String("$defs") || key == QLatin1String("definitions")) && value.isObject()) {
            members.append(member(key, schemaMap(value.toObject(), {})));
        } else if (key == QLatin1String("items") || key == QLatin1String("additionalProperties")) {
            members.append(member(key, schemaOrPlain(value)));
        } else if (key == QLatin1String("anyOf") || key == QLatin1String("oneOf") || key == QLatin1String("allOf")) {
            members.append(member(key, schemaList(value)));
        } else {
            members.append(member(key, plain(value)));
        }
    }
    return object(members);
}
}

namespace SchemaText {

QByteArray write(const QJsonObject& schema) {
    return writeSchema(schema);
}

}
