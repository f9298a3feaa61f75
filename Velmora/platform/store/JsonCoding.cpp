#include "platform/store/JsonCoding.h"

#include <QStringDecoder>
#include <cmath>

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceMSecs = 978307200000;
// Beyond this a date no longer fits QDateTime's milliseconds.
constexpr double maxDateSeconds = 9.0e15;
constexpr double maxExactInteger = 9007199254740992.0;  // 2^53
constexpr qsizetype uuidLength = 36;

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isHyphenPosition(qsizetype index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

bool hasCanonicalUuidForm(const QString& text) {
    if (text.size() != uuidLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool fits = isHyphenPosition(i) ? c == u'-' : isHexDigit(c);
        if (!fits)
            return false;
    }
    return true;
}

}

namespace JsonCoding {

double encodeDate(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

QString encodeUuid(const QUuid& id) {
    // QByteArray's upper-casing is plain ASCII, far cheaper than QString's Unicode one.
    return QString::fromLatin1(id.toByteArray(QUuid::WithoutBraces).toUpper());
}

QString encodeData(const QByteArray& data) {
    return QString::fromLatin1(data.toBase64());
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

std::optional<QJsonDocument> parse(const QByteArray& bytes) {
    // Qt would quietly turn broken UTF-8 into U+FFFD, and the next save would keep that.
    if (!isValidUtf8(bytes))
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

std::optional<QString> decodeString(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> decodeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> decodeInteger(const QJsonValue& value) {
    const auto number = decodeNumber(value);
    if (!number || std::trunc(*number) != *number || std::abs(*number) > maxExactInteger)
        return std::nullopt;
    return value.toInteger();
}

std::optional<bool> decodeBool(const QJsonValue& value) {
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QDateTime> decodeDate(const QJsonValue& value) {
    const auto seconds = decodeNumber(value);
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > maxDateSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(referenceMSecs + std::llround(*seconds * 1000.0), Qt::UTC);
}

std::optional<QUuid> decodeUuid(const QJsonValue& value) {
    const auto text = decodeString(value);
    if (!text || !hasCanonicalUuidForm(*text))
        return std::nullopt;
    return QUuid::fromString(*text);
}

std::optional<QByteArray> decodeData(const QJsonValue& value) {
    const auto text = decodeString(value);
    // Qt accepts missing padding; the stored form always has it.
    if (!text || text->size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text->toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

std::optional<QJsonArray> decodeArray(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<QJsonObject> decodeObject(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QStringList> decodeStringList(const QJsonValue& value) {
    return decodeList(value, decodeString);
}

std::optional<QList<QUuid>> decodeUuidList(const QJsonValue& value) {
    return decodeList(value, decodeUuid);
}

std::optional<QList<QByteArray>> decodeDataList(const QJsonValue& value) {
    return decodeList(value, decodeData);
}

}
