#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The coding rules of the data files: compact JSON, dates as seconds since
// 2001-01-01 00:00:00 UTC, UUIDs as 36 upper-case characters, bytes as padded Base64.
// Decoding is strict: every decoder reports a wrong type or form as nullopt instead of
// defaulting, so one bad record can reject the whole file.
namespace JsonCoding {

double encodeDate(const QDateTime& date);
QString encodeUuid(const QUuid& id);
QString encodeData(const QByteArray& data);
QByteArray compact(const QJsonObject& object);
QByteArray compact(const QJsonArray& array);

template <typename T, typename Encode>
QJsonArray encodeList(const QList<T>& items, Encode encode) {
    QJsonArray array;
    for (const T& item : items)
        array.append(encode(item));
    return array;
}

// The whole text decodes as UTF-8 without a replaced character.
bool isValidUtf8(const QByteArray& bytes);
// Valid UTF-8 holding one JSON object or array, nothing else.
std::optional<QJsonDocument> parse(const QByteArray& bytes);

std::optional<QString> decodeString(const QJsonValue& value);
std::optional<double> decodeNumber(const QJsonValue& value);
std::optional<qint64> decodeInteger(const QJsonValue& value);
std::optional<bool> decodeBool(const QJsonValue& value);
std::optional<QDateTime> decodeDate(const QJsonValue& value);
// The hyphenated 36-character form in either case; braces and other forms fail.
std::optional<QUuid> decodeUuid(const QJsonValue& value);
// Standard alphabet, padded, no white space.
std::optional<QByteArray> decodeData(const QJsonValue& value);
std::optional<QJsonArray> decodeArray(const QJsonValue& value);
std::optional<QJsonObject> decodeObject(const QJsonValue& value);
std::optional<QStringList> decodeStringList(const QJsonValue& value);
std::optional<QList<QUuid>> decodeUuidList(const QJsonValue& value);
std::optional<QList<QByteArray>> decodeDataList(const QJsonValue& value);

// Every element decoded with `decode`; one failure fails the list.
template <typename Decode>
auto decodeList(const QJsonValue& value, Decode decode)
    -> std::optional<QList<typename decltype(decode(QJsonValue()))::value_type>> {
    if (!value.isArray())
        return std::nullopt;
    QList<typename decltype(decode(QJsonValue()))::value_type> items;
    for (const QJsonValue& element : value.toArray()) {
        auto item = decode(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// A key that must be there: absent, null or malformed gives nullopt.
template <typename Decode>
auto required(const QJsonObject& object, QStringView key, Decode decode) -> decltype(decode(QJsonValue())) {
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        return std::nullopt;
    return decode(*found);
}

// A key that may be missing. The outer optional is empty when the value is malformed;
// the inner one is empty when the key is absent or null.
template <typename Decode>
auto optionalField(const QJsonObject& object, QStringView key, Decode decode)
    -> std::optional<decltype(decode(QJsonValue()))> {
    const auto found = object.constFind(key);
    if (found == object.constEnd() || found->isNull())
        return decltype(decode(QJsonValue())){};
    auto decoded = decode(*found);
    if (!decoded)
        return std::nullopt;
    return decoded;
}

}
