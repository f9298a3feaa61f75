/*
 * Turns windows and entries into the JSON forms and back. Whole documents go through QJsonObject,
 * while single records are written directly with their keys in sorted order, an order the
 * isEncoded checks follow in turn. decode() tries the single-pass reader first for dates in
 * seconds and falls back to the JSON decoder. Shared ids do not make decoding fail; hasSharedIds()
 * and giveOwnIds() deal with them on the decoded content.
 */
#include "memory/MemoryFile.h"

#include "memory/MemoryFileReader.h"
#include "platform/store/CompactJsonObject.h"
#include "platform/store/CompactJsonReader.h"
#include "platform/store/JsonCoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;
using JsonCoding::optionalField;
using JsonCoding::required;

namespace {
using DateForm = MemoryFile::DateForm;

// Far beyond any window or note; larger token counts and capacities only come from a
// hostile file, and their sums would overflow the budget.
constexpr qint64 maxCount = 1'000'000;

// The range is checked on the wide integer before it is narrowed to int: 1000000 passes, 1000001
// and -1 give nothing.
std::optional<int> decodeCount(const QJsonValue& value) {
    const auto number = JsonCoding::decodeInteger(value);
    if (!number || *number < 0 || *number > maxCount)
        return std::nullopt;
    return int(*number);
}

std::optional<MemoryEntry::Kind> decodeKind(const QJsonValue& value) {
    const auto raw = JsonCoding::decodeString(value);
    return raw ? MemoryEntry::kindFromString(*raw) : std::nullopt;
}

// The internet date-time form without a fraction: "Z" or a "+hh:mm" offset.
std::optional<QDateTime> decodeIsoDate(const QJsonValue& value) {
    // Qt::ISODate alone would also read fractions of a second, so the pattern settles the shape
    // first. It does not check the values: month 13 passes here and is caught by isValid() below.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    const auto text = JsonCoding::decodeString(value);
    if (!text || !form.match(*text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The form is captured because required() hands a decoder nothing but the value; entryDecoder() is
// built the same way.
auto dateDecoder(DateForm form) {
    return [form](const QJsonValue& value) {
        return form == DateForm::iso8601 ? decodeIsoDate(value) : JsonCoding::decodeDate(value);
    };
}

// The ISO form is converted to UTC first, so it ends in "Z", and it drops milliseconds:
// 12:00:00.900 is written as 12:00:00. A backup therefore does not bring back the exact dates.
QJsonValue encodeDate(const QDateTime& date, DateForm form) {
    if (form == DateForm::iso8601)
        return date.toUTC().toString(Qt::ISODate);
    return JsonCoding::encodeDate(date);
}

// An unset optional leaves its key out instead of writing null, here and in entryObject().
QJsonObject windowObject(const ContextWindow& window) {
    QJsonObject object{{QStringLiteral("id"), JsonCoding::encodeUuid(window.id)},
                       {QStringLiteral("name"), window.name},
                       {QStringLiteral("capacity"), window.capacity}};
    if (window.core)
        object.insert(QStringLiteral("core"), *window.core);
    return object;
}

QJsonObject entryObject(const MemoryEntry& entry, DateForm form) {
    QJsonObject object{{QStringLiteral("id"), JsonCoding::encodeUuid(entry.id)},
                       {QStringLiteral("date"), encodeDate(entry.date, form)},
                       {QStringLiteral("kind"), MemoryEntry::toString(entry.kind)},
                       {QStringLiteral("text"), entry.text}};
    if (entry.windowID)
        object.insert(QStringLiteral("windowID"), JsonCoding::encodeUuid(*entry.windowID));
    if (entry.automatic)
        object.insert(QStringLiteral("auto"), *entry.automatic);
    if (entry.tokens)
        object.insert(QStringLiteral("tokens"), *entry.tokens);
    return object;
}

QJsonObject encodeContent(const MemoryFile::Content& content, DateForm form) {
    return {{QStringLiteral("windows"), JsonCoding::encodeList(content.windows, windowObject)},
            {QStringLiteral("entries"), JsonCoding::encodeList(content.entries, [form](const MemoryEntry& entry) {
                 return entryObject(entry, form);
             })}};
}

// The views point at string literals, so they stay valid after the return.
QByteArrayView booleanText(bool value) {
    return value ? "true" : "false";
}

// QByteArray::number() would give a double six significant digits by default, too few for a date
// in seconds, so the number goes through CompactJsonObject.
QByteArray numberText(double number) {
    QByteArray text;
    CompactJsonObject::appendNumber(text, number);
    return text;
}

std::optional<ContextWindow> decodeWindow(const QJsonValue& value) {
    const auto object = JsonCoding::decodeObject(value);
    if (!object)
        return std::nullopt;
    const auto id = required(*object, u"id", JsonCoding::decodeUuid);
    const auto name = required(*object, u"name", JsonCoding::decodeString);
    const auto capacity = required(*object, u"capacity", decodeCount);
    // The result is an optional within an optional: the outer one is empty when the value is there
    // but bad, which rejects the window, and the inner one when the key is absent, which is fine.
    // The same holds for the three optional fields of an entry.
    const auto core = optionalField(*object, u"core", JsonCoding::decodeBool);
    if (!id || !name || !capacity || !core)
        return std::nullopt;
    return ContextWindow{*id, *name, *capacity, *core};
}

auto entryDecoder(DateForm form) {
    return [form](const QJsonValue& value) -> std::optional<MemoryEntry> {
        const auto object = JsonCoding::decodeObject(value);
        if (!object)
            return std::nullopt;
        const auto id = required(*object, u"id", JsonCoding::decodeUuid);
        const auto date = required(*object, u"date", dateDecoder(form));
        const auto kind = required(*object, u"kind", decodeKind);
        const auto text = required(*object, u"text", JsonCoding::decodeString);
        const auto windowID = optionalField(*object, u"windowID", JsonCoding::decodeUuid);
        const auto automatic = optionalField(*object, u"auto", JsonCoding::decodeBool);
        const auto tokens = optionalField(*object, u"tokens", decodeCount);
        if (!id || !date || !kind || !text || !windowID || !automatic || !tokens)
            return std::nullopt;
        // The braces fill the members in the order MemoryEntry declares them, so a field added or
        // moved there has to be matched here and in MemoryFileReader::entry().
        return MemoryEntry{*id, *date, *kind, *text, *windowID, *automatic, *tokens};
    };
}
}

namespace MemoryFile {

QByteArray encode(const Content& content) {
    return JsonCoding::compact(encodeContent(content, DateForm::referenceSeconds));
}

namespace {
constexpr QByteArrayView editionKey = "{\"edition\":\"";
}

// The key takes 12 bytes, the id 36 and the closing quote with its comma 2, which makes the 50 of
// editionLength. The comma means that another member has to follow.
QByteArray editionStart(const QUuid& edition) {
    return editionKey.toByteArray() + JsonCoding::encodeUuid(edition).toLatin1() + "\",";
}

QUuid edition(QByteArrayView head) {
    // The length is tested first because first() and sliced() need that many bytes. What lies
    // between key and ending is 50 - 12 - 2 = 36 characters; if they are no id, fromString() gives
    // a null one, the same answer as for a missing edition.
    if (head.size() < editionLength || !head.startsWith(editionKey) || !head.first(editionLength).endsWith("\","))
        return {};
    return QUuid::fromString(head.sliced(editionKey.size(), editionLength - editionKey.size() - 2));
}

// Written directly rather than through QJsonObject, which costs several times as much;
// the keys stand in QJsonObject's order, so the bytes equal those of encode().
QByteArray encodeWindow(const ContextWindow& window) {
    CompactJsonObject object;
    object.addNumber("capacity"_L1, window.capacity);
    if (window.core)
        object.addBool("core"_L1, *window.core);
    object.addString("id"_L1, JsonCoding::encodeUuid(window.id)).addString("name"_L1, window.name);
    return object.text();
}

// The order is auto, date, id, kind, text, tokens, windowID. A new field needs its sorted place
// here, in isEncodedEntry() and in MemoryFileReader::entry(), as well as a line in entryObject(),
// or the forms drift apart.
QByteArray encodeEntry(const MemoryEntry& entry) {
    CompactJsonObject object;
    if (entry.automatic)
        object.addBool("auto"_L1, *entry.automatic);
    object.addNumber("date"_L1, JsonCoding::encodeDate(entry.date))
        .addString("id"_L1, JsonCoding::encodeUuid(entry.id))
        .addString("kind"_L1, MemoryEntry::toString(entry.kind))
        .addString("text"_L1, entry.text);
    if (entry.tokens)
        object.addNumber("tokens"_L1, *entry.tokens);
    if (entry.windowID)
        object.addString("windowID"_L1, JsonCoding::encodeUuid(*entry.windowID));
    return object.text();
}

// Numbers and booleans are compared with the text the writer would give, since another spelling,
// such as 1e3 for 1000, decodes to the same value. The id and name are not compared with the
// record, which was decoded from this text; only their form is tested.
bool isEncodedWindow(QByteArrayView text, const ContextWindow& window) {
    CompactJsonReader reader(text);
    reader.literal("capacity"_L1, QByteArray::number(window.capacity));
    if (window.core)
        reader.literal("core"_L1, booleanText(*window.core));
    return reader.uuid("id"_L1).string("name"_L1).matchesWhole();
}

// Optional members are expected just when the record has them, in the order encodeEntry() writes
// them.
bool isEncodedEntry(QByteArrayView text, const MemoryEntry& entry) {
    CompactJsonReader reader(text);
    if (entry.automatic)
        reader.literal("auto"_L1, booleanText(*entry.automatic));
    reader.literal("date"_L1, numberText(JsonCoding::encodeDate(entry.date)))
        .uuid("id"_L1)
        .literal("kind"_L1, '"' + MemoryEntry::toString(entry.kind).toLatin1() + '"')
        .string("text"_L1);
    if (entry.tokens)
        reader.literal("tokens"_L1, QByteArray::number(*entry.tokens));
    if (entry.windowID)
        reader.uuid("windowID"_L1);
    return reader.matchesWhole();
}

QByteArray encodeBackup(const Content& content) {
    // QJsonObject keeps its keys sorted, which the backup document asks for.
    return QJsonDocument(encodeContent(content, DateForm::iso8601)).toJson(QJsonDocument::Indented);
}

namespace {
template <typename T>
bool sharesIds(const QList<T>& records) {
    QSet<QUuid> seen;
    seen.reserve(records.size());
    for (const T& record : records) {
        if (seen.contains(record.id))
            return true;
        seen.insert(record.id);
    }
    return false;
}

// Each record is compared with the first one of its id. Of A, A and B under one id, the second A
// goes and B stays with a fresh id. Two equal copies of B would both stay, each with its own id,
// as neither equals A.
template <typename T>
bool ownIds(QList<T>& records) {
    // Without a shared id the list is left untouched and nothing is copied.
    if (!sharesIds(records))
        return false;
    QHash<QUuid, T> first;
    QList<T> kept;
    for (T& record : records) {
        const auto found = first.constFind(record.id);
        if (found == first.constEnd()) {
            first.insert(record.id, record);
        } else if (*found == record) {
            continue;
        } else {
            record.id = QUuid::createUuid();
        }
        kept.append(record);
    }
    records = std::move(kept);
    return true;
}
}

// Windows and entries are looked at separately: a window and an entry with the same id do not
// count as sharing it.
bool hasSharedIds(const Content& content) {
    return sharesIds(content.windows) || sharesIds(content.entries);
}

bool giveOwnIds(Content& content) {
    // Both calls run before the results are joined; written as one || expression, a change in the
    // windows would skip the entries.
    const bool windows = ownIds(content.windows);
    const bool entries = ownIds(content.entries);
    return windows || entries;
}

std::optional<Content> decode(const QByteArray& bytes, DateForm form) {
    // The reader knows dates only as seconds, so ISO documents go straight to the JSON decoder.
    // Nothing from the reader means just that the form is not the writer's; whether the file is
    // good is decided below.
    if (form == DateForm::referenceSeconds) {
        if (std::optional<MemoryFileReader::Read> read = MemoryFileReader::read(bytes))
            return std::move(read->content);
    }
    const auto document = JsonCoding::parse(bytes);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    auto windows = required(object, u"windows", [](const QJsonValue& value) {
        return JsonCoding::decodeList(value, decodeWindow);
    });
    auto entries = required(object, u"entries", [form](const QJsonValue& value) {
        return JsonCoding::decodeList(value, entryDecoder(form));
    });
    if (!windows || !entries)
        return std::nullopt;
    return Content{std::move(*windows), std::move(*entries)};
}

std::optional<QList<MemoryEntry>> decodeOldest(const QByteArray& bytes) {
    const auto document = JsonCoding::parse(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    // The bare array is wrapped in a value so that the same list and entry decoders serve the
    // oldest format, with its dates in seconds.
    return JsonCoding::decodeList(QJsonValue(document->array()), entryDecoder(DateForm::referenceSeconds));
}

}
