/*
 * Turns saved chats into JSON bytes and back. Writing has two routes that must agree: encode
 * builds QJson values through chatObject and encodeMessage, while encodeChat puts one chat's text
 * together itself through messageArray and stringArray. decodeChat and decodeMessage read the same
 * keys back, so a field added or renamed on one route has to change on the other and in the
 * decoder as well. Reading gives a full list or nullopt.
 */
#include "memory/ChatsFile.h"

#include "platform/store/CompactJsonObject.h"
#include "platform/store/JsonCoding.h"

using namespace Qt::StringLiterals;
using JsonCoding::required;

namespace {
// The order of the pairs does not matter here, since QJsonObject sorts its keys; messageArray has
// to keep that sorted order by hand.
QJsonObject encodeMessage(const SavedMessage& message) {
    return {{QStringLiteral("isUser"), message.isUser},
            {QStringLiteral("text"), message.text},
            {QStringLiteral("date"), JsonCoding::encodeDate(message.date)},
            {QStringLiteral("tools"), QJsonArray::fromStringList(message.tools)},
            {QStringLiteral("photoIDs"), QJsonArray::fromStringList(message.photoIDs)},
            {QStringLiteral("imageData"), JsonCoding::encodeList(message.imageData, JsonCoding::encodeData)}};
}

QJsonObject chatObject(const SavedChat& chat) {
    return {{QStringLiteral("id"), JsonCoding::encodeUuid(chat.id)},
            {QStringLiteral("title"), chat.title},
            {QStringLiteral("date"), JsonCoding::encodeDate(chat.date)},
            {QStringLiteral("messages"), JsonCoding::encodeList(chat.messages, encodeMessage)},
            {QStringLiteral("contextIDs"), JsonCoding::encodeList(chat.contextIDs, JsonCoding::encodeUuid)}};
}

// Stands in as the conversion for lists that already hold strings, so photoIDs and tools can go
// through stringArray too.
QString same(const QString& text) {
    return text;
}

template <typename T, typename Text>
QByteArray stringArray(const QList<T>& items, Text text) {
    QByteArray out("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The comma goes before each item but the first, so none trails at the end and an empty
        // list gives "[]".
        if (i > 0)
            out += ',';
        CompactJsonObject::appendString(out, text(items[i]));
    }
    return out + ']';
}

QByteArray messageArray(const QList<SavedMessage>& messages) {
    QByteArray out("[");
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const SavedMessage& message = messages[i];
        if (i > 0)
            out += ',';
        // Keys must stay in ascending order: "imageData" comes before "isUser" because m sorts
        // before s. A new key belongs at its sorted place, not at the end.
        out += CompactJsonObject()
                   .addNumber("date"_L1, JsonCoding::encodeDate(message.date))
                   .addRaw("imageData"_L1, stringArray(message.imageData, JsonCoding::encodeData))
                   .addBool("isUser"_L1, message.isUser)
                   .addRaw("photoIDs"_L1, stringArray(message.photoIDs, same))
                   .addString("text"_L1, message.text)
                   .addRaw("tools"_L1, stringArray(message.tools, same))
                   .text();
    }
    return out + ']';
}

std::optional<SavedMessage> decodeMessage(const QJsonValue& value) {
    const auto object = JsonCoding::decodeObject(value);
    if (!object)
        return std::nullopt;
    auto isUser = required(*object, u"isUser", JsonCoding::decodeBool);
    auto text = required(*object, u"text", JsonCoding::decodeString);
    auto date = required(*object, u"date", JsonCoding::decodeDate);
    auto tools = required(*object, u"tools", JsonCoding::decodeStringList);
    auto photoIDs = required(*object, u"photoIDs", JsonCoding::decodeStringList);
    auto imageData = required(*object, u"imageData", JsonCoding::decodeDataList);
    // This tests whether each value was decoded, not what it holds: a message with isUser false or
    // an empty text passes. It must come before the dereferences below.
    if (!isUser || !text || !date || !tools || !photoIDs || !imageData)
        return std::nullopt;
    return SavedMessage{*isUser, std::move(*text), *date, std::move(*tools), std::move(*photoIDs),
                        std::move(*imageData)};
}

std::optional<SavedChat> decodeChat(const QJsonValue& value) {
    const auto object = JsonCoding::decodeObject(value);
    if (!object)
        return std::nullopt;
    auto id = required(*object, u"id", JsonCoding::decodeUuid);
    auto title = required(*object, u"title", JsonCoding::decodeString);
    auto date = required(*object, u"date", JsonCoding::decodeDate);
    // required hands its decoder just the value, so the lambda supplies decodeMessage as the
    // decoder for the list's elements.
    auto messages = required(*object, u"messages", [](const QJsonValue& list) {
        return JsonCoding::decodeList(list, decodeMessage);
    });
    auto contextIDs = required(*object, u"contextIDs", JsonCoding::decodeUuidList);
    if (!id || !title || !date || !messages || !contextIDs)
        return std::nullopt;
    // Values are matched by position, so this order must follow SavedChat's members.
    return SavedChat{*id, std::move(*title), *date, std::move(*messages), std::move(*contextIDs)};
}
}

namespace ChatsFile {

QByteArray encode(const QList<SavedChat>& chats) {
    return JsonCoding::compact(JsonCoding::encodeList(chats, chatObject));
}

// Written directly rather than through QJsonObject, which costs several times as much;
// the keys stand in QJsonObject's order, so the bytes equal those of encode().
QByteArray encodeChat(const SavedChat& chat) {
    // The nested arrays are already JSON text, hence addRaw; a plain string goes through
    // addString.
    return CompactJsonObject()
        .addRaw("contextIDs"_L1, stringArray(chat.contextIDs, JsonCoding::encodeUuid))
        .addNumber("date"_L1, JsonCoding::encodeDate(chat.date))
        .addString("id"_L1, JsonCoding::encodeUuid(chat.id))
        .addRaw("messages"_L1, messageArray(chat.messages))
        .addString("title"_L1, chat.title)
        .text();
}

std::optional<QList<SavedChat>> decode(const QByteArray& bytes) {
    const auto document = JsonCoding::parse(bytes);
    // Bytes that do not parse and JSON whose top level is an object end alike in nullopt.
    if (!document || !document->isArray())
        return std::nullopt;
    return JsonCoding::decodeList(QJsonValue(document->array()), decodeChat);
}

}
