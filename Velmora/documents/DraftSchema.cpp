/*
 * Builds JSON Schema fragments as nested objects and reads matching records back strictly. The
 * builders nest: record takes the schemas that text, textList and list return. The readers take a
 * value by name and test its type before converting it, and a mismatch ends in one throwing
 * helper, so no default slips through for a bad field.
 */
#include "documents/DraftSchema.h"

#include "platform/lm/GenerationError.h"

#include <QJsonArray>

namespace {
[[noreturn]] void fieldMismatch(const QString& name) {
    throw GenerationError(GenerationError::Kind::decodingFailure,
                          QStringLiteral("field %1 is missing or of another type").arg(name));
}

QJsonArray readArray(const QJsonObject& record, const QString& name) {
    const QJsonValue value = record.value(name);
    // A missing key gives an undefined value, which fails this test like a wrong type or null.
    if (!value.isArray())
        fieldMismatch(name);
    return value.toArray();
}
}

namespace DraftSchema {
QJsonObject text(const QString& guide) {
    return QJsonObject{{"type", "string"}, {"description", guide}};
}

QJsonObject textList(const QString& guide) {
    return list(QJsonObject{{"type", "string"}}, guide);
}

QJsonObject list(const QJsonObject& items, const QString& guide) {
    return QJsonObject{{"type", "array"}, {"items", items}, {"description", guide}};
}

QJsonObject record(const QList<Field>& fields) {
    QJsonObject properties;
    // QJsonObject keeps its keys sorted, so the fields' order survives only in this array.
    QJsonArray order;
    for (const auto& [name, schema] : fields) {
        properties.insert(name, schema);
        order.append(name);
    }
    return QJsonObject{{"type", "object"},
                       {"properties", properties},
                       {"required", order},
                       {"additionalProperties", false}};
}

QString readText(const QJsonObject& record, const QString& name) {
    const QJsonValue value = record.value(name);
    if (!value.isString())
        fieldMismatch(name);
    return value.toString();
}

QStringList readTextList(const QJsonObject& record, const QString& name) {
    QStringList texts;
    for (const QJsonValue& value : readArray(record, name)) {
        if (!value.isString())
            fieldMismatch(name);
        texts.append(value.toString());
    }
    return texts;
}

QList<QJsonObject> readRecords(const QJsonObject& record, const QString& name) {
    QList<QJsonObject> records;
    for (const QJsonValue& value : readArray(record, name)) {
        // One bad element rejects the whole list; the error names the field, not the position.
        if (!value.isObject())
            fieldMismatch(name);
        records.append(value.toObject());
    }
    return records;
}
}
