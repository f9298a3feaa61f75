#include "memory/ChatsFile.h"

#include "platform/store/JsonCoding.h"

using JsonCoding::required;

namespace {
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
    auto messages = required(*object, u"messages", [](const QJsonValue& list) {
        return JsonCoding::decodeList(list, decodeMessage);
    });
    auto contextIDs = required(*object, u"contextIDs", JsonCoding::decodeUuidList);
    if (!id || !title || !date || !messages || !contextIDs)
        return std::nullopt;
    return SavedChat{*id, std::move(*title), *date, std::move(*messages), std::move(*contextIDs)};
}
}

namespace ChatsFile {

QByteArray encode(const QList<SavedChat>& chats) {
    return JsonCoding::compact(JsonCoding::encodeList(chats, chatObject));
}

QByteArray encodeChat(const SavedChat& chat) {
    return JsonCoding::compact(chatObject(chat));
}

std::optional<QList<SavedChat>> decode(const QByteArray& bytes) {
    const auto document = JsonCoding::parse(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    return JsonCoding::decodeList(QJsonValue(document->array()), decodeChat);
}

}
