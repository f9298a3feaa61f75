/*
 * Pins down the JSON forms that JsonCoding writes and accepts for dates, UUIDs, binary data, lists
 * and whole documents. The decoders return an empty optional for input they reject, and required
 * and optionalField apply such a decoder to one key of an object. Several tests send a value the
 * full way, through its encoder, compact, parse and required, because a number may change when it
 * becomes text. The rejection tests matter as much as the round trips: a lenient decoder would
 * turn damaged input into plausible values.
 */
#include "platform/store/JsonCoding.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace JsonCoding;

namespace {
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), QTimeZone::utc());
}

// An optional key that was well-formed: present with a value or absent.
template <typename T>
std::optional<std::optional<T>> wellFormed(std::optional<T> value) {
    // The return wraps the argument once more, so even std::nullopt gives a filled outer optional
    // around an empty inner one. That is how an absent key differs from a malformed one.
    return value;
}

// Text that does not parse gives an empty object, so a typo in a test's JSON looks like missing
// keys.
QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}
}

TEST(JsonCodingDates, AreSecondsSinceTheStartOf2001BothWays) {
    struct Case {
        QDateTime date;
        double seconds;
    };
    // The last case is one in the morning at an offset of 3600 seconds, which is midnight UTC and
    // therefore 0.
    const Case cases[] = {
        {utc(2001, 1, 1, 0, 0, 0), 0.0},
        {utc(2001, 1, 1, 0, 0, 1, 500), 1.5},
        {utc(2000, 12, 31, 23, 59, 59), -1.0},
        {utc(2024, 6, 10, 6, 13, 20, 123), 739692800.123},
        {QDateTime(QDate(2001, 1, 1), QTime(1, 0), QTimeZone(3600)), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(encodeDate(c.date), c.seconds) << c.date.toString(Qt::ISODateWithMs).toStdString();
        // QDateTime compares instants, not zones, so the UTC result equals the date given with an
        // offset.
        EXPECT_EQ(decodeDate(QJsonValue(c.seconds)), c.date) << c.seconds;
    }
}

TEST(JsonCodingDates, SurviveTheCompactTextWithTheirMilliseconds) {
    const QDateTime date = utc(2031, 2, 3, 4, 5, 6, 789);

    const QByteArray text = compact(QJsonObject{{QStringLiteral("date"), encodeDate(date)}});

    EXPECT_EQ(required(parse(text)->object(), u"date", decodeDate), date);
}

TEST(JsonCodingDates, RoundTripToTheMillisecondAndComeBackInUtc) {
    const QTimeZone berlin("Europe/Berlin");
    // The dates sit on both sides of the epochs 1970 and 2001, around Berlin's clock changes, and
    // one second past the range of a signed 32-bit Unix time (2038-01-19 03:14:07). In the year
    // 9999 the count is about 2.5e11 seconds, where neighbouring doubles lie some 0.00003 seconds
    // apart, still fine enough to recover a millisecond by rounding.
    const QDateTime dates[] = {
        utc(2024, 3, 31, 0, 59, 59, 999),  // the last moment of winter time in Berlin
        utc(2024, 3, 31, 1, 0, 0, 0),      // its clocks jump from 02:00 to 03:00
        utc(2024, 10, 27, 0, 30, 0, 250),  // 02:30 summer time in Berlin
        utc(2024, 10, 27, 1, 30, 0, 250),  // 02:30 again, winter time
        QDateTime(QDate(2024, 3, 31), QTime(3, 0, 0, 1), berlin),
        QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 999), berlin),
        utc(1969, 12, 31, 23, 59, 59, 999),
        utc(1970, 1, 1, 0, 0, 0, 1),
        utc(1900, 2, 28, 12, 0, 0, 7),
        utc(1, 1, 1, 0, 0, 0),
        utc(2000, 12, 31, 23, 59, 59, 999),
        utc(2001, 1, 1, 0, 0, 0, 1),
        utc(2038, 1, 19, 3, 14, 8, 500),
        utc(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const QDateTime& date : dates) {
        const QByteArray text = compact(QJsonObject{{QStringLiteral("date"), encodeDate(date)}});
        const auto back = required(parse(text)->object(), u"date", decodeDate);

        // Must stop the test on failure, since the next checks dereference the optional.
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(back->toMSecsSinceEpoch(), date.toMSecsSinceEpoch()) << text.toStdString();
        // Checked on its own because comparing instants says nothing about the zone.
        EXPECT_EQ(back->timeSpec(), Qt::UTC);
        // The Berlin dates must give exactly the number of the same moment in UTC.
        EXPECT_EQ(encodeDate(date), encodeDate(date.toUTC())) << text.toStdString();
    }
}

TEST(JsonCodingDates, AnythingButANumberIsRejected) {
    // The default QJsonValue() is a JSON null. The first value holds only digits but is a string,
    // and it must not be converted.
    for (const QJsonValue& value : {QJsonValue(QStringLiteral("739685600")), QJsonValue(true), QJsonValue(),
                                    QJsonValue(QJsonArray{1.0})}) {
        EXPECT_EQ(decodeDate(value), std::nullopt) << QJsonDocument(QJsonArray{value}).toJson().toStdString();
    }
}

TEST(JsonCodingUuids, AreWrittenUpperCaseAndReadInEitherCase) {
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));

    EXPECT_EQ(encodeUuid(id), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    for (const QString& text : {QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
                                QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"),
                                QStringLiteral("3F2504e0-4F89-11d3-9A0C-0305e82C3301")}) {
        EXPECT_EQ(decodeUuid(text), id) << text.toStdString();
    }
    // A random id keeps the round trip from resting on one fixed value.
    const QUuid fresh = QUuid::createUuid();
    EXPECT_EQ(decodeUuid(encodeUuid(fresh)), fresh);
}

TEST(JsonCodingUuids, OtherFormsAreRejected) {
    // Several entries have the right length of 36 characters and fail only on their content: the
    // underscore, the G, and the leading space that makes up for a missing digit. The form in
    // braces is one that QUuid itself would read.
    const QJsonValue malformed[] = {
        QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"),
        QStringLiteral("3F2504E04F8911D39A0C0305E82C3301"),
        QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C330"),
        QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C33011"),
        QStringLiteral("3F2504E0-4F89-11D3-9A0C_0305E82C3301"),
        QStringLiteral("3G2504E0-4F89-11D3-9A0C-0305E82C3301"),
        QStringLiteral(" 3F2504E0-4F89-11D3-9A0C-0305E82C330"),
        QString(),
        QJsonValue(42),
    };
    for (const QJsonValue& value : malformed)
        EXPECT_EQ(decodeUuid(value), std::nullopt) << value.toString().toStdString();
}

TEST(JsonCodingData, IsPaddedStandardBase64BothWays) {
    // The length is given because the NUL at index 8 would otherwise end the array after eight
    // bytes.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff\xfe\xfd", 12);

    // Twelve bytes fill four groups of three, so no padding appears, and the slashes belong to the
    // standard alphabet, where the URL one has underscores. The two bytes of "ab" leave a group
    // one short and need one "=".
    EXPECT_EQ(encodeData(bytes), QStringLiteral("iVBORw0KGgoA//79"));
    EXPECT_EQ(encodeData("ab"), QStringLiteral("YWI="));
    EXPECT_EQ(decodeData(encodeData(bytes)), bytes);
    EXPECT_EQ(decodeData(QStringLiteral("YWI=")), QByteArray("ab"));
    // Empty text is valid and means no bytes, which is not the same as a rejected value.
    EXPECT_EQ(decodeData(QString()), QByteArray());
}

TEST(JsonCodingData, MalformedBase64IsRejected) {
    // By default QByteArray::fromBase64 skips characters it does not know, so "YW I=" would
    // quietly decode to "ab". These cases hold only if decoding is strict.
    const QJsonValue malformed[] = {
        QStringLiteral("YWI"),        // padding missing
        QStringLiteral("YW I="),      // white space
        QStringLiteral("YWI=\n"),
        QStringLiteral("YW-_"),       // URL alphabet
        QStringLiteral("YWI=YWI="),   // padding in the middle
        QStringLiteral("Y\u00e9I="),
        QJsonValue(12),
    };
    for (const QJsonValue& value : malformed)
        EXPECT_EQ(decodeData(value), std::nullopt) << value.toString().toStdString();
}

TEST(JsonCodingFields, RequiredKeysFailWhenAbsentNullOrOfAnotherType) {
    const QJsonObject record = object(R"({"name":"Allgemein","capacity":1500,"core":null,"half":1.5,"flag":"true"})");

    EXPECT_EQ(required(record, u"name", decodeString), QStringLiteral("Allgemein"));
    // JSON has a single number type, so 1500 reads both as an integer and as a floating-point
    // number, while 1.5 below fails as an integer.
    EXPECT_EQ(required(record, u"capacity", decodeInteger), 1500);
    EXPECT_EQ(required(record, u"capacity", decodeNumber), 1500.0);
    EXPECT_EQ(required(record, u"missing", decodeString), std::nullopt);
    EXPECT_EQ(required(record, u"core", decodeBool), std::nullopt);
    EXPECT_EQ(required(record, u"capacity", decodeString), std::nullopt);
    EXPECT_EQ(required(record, u"name", decodeNumber), std::nullopt);
    EXPECT_EQ(required(record, u"half", decodeInteger), std::nullopt);
    EXPECT_EQ(required(record, u"flag", decodeBool), std::nullopt);
}

TEST(JsonCodingFields, OptionalKeysTellAbsentFromMalformed) {
    // Shows the three outcomes: a value, a filled optional holding nothing for a key that is
    // absent or null, and an empty outer optional for a value of the wrong type, such as the
    // string "12" for a number.
    const QJsonObject record = object(R"({"auto":true,"core":null,"tokens":"12"})");

    EXPECT_EQ(optionalField(record, u"auto", decodeBool), wellFormed<bool>(true));
    EXPECT_EQ(optionalField(record, u"windowID", decodeUuid), wellFormed<QUuid>(std::nullopt));
    EXPECT_EQ(optionalField(record, u"core", decodeBool), wellFormed<bool>(std::nullopt));
    EXPECT_EQ(optionalField(record, u"tokens", decodeInteger), std::nullopt);
}

TEST(JsonCodingFields, OneBadElementFailsTheWholeList) {
    // Each faulty list starts with a good element, so a decoder that kept what it could read would
    // return a short list. "bad" fails as Base64 because three characters lack their padding.
    const QJsonObject record = object(R"({"tools":["Wetter: Berlin","Web: x"],"photoIDs":["a",3],)"
                                      R"("imageData":["YWI=","bad"],"contextIDs":[]})");

    EXPECT_EQ(required(record, u"tools", decodeStringList), QStringList({QStringLiteral("Wetter: Berlin"), QStringLiteral("Web: x")}));
    EXPECT_EQ(required(record, u"photoIDs", decodeStringList), std::nullopt);
    EXPECT_EQ(required(record, u"imageData", decodeDataList), std::nullopt);
    // An empty list is a value, not a failure.
    EXPECT_EQ(required(record, u"contextIDs", decodeUuidList), QList<QUuid>());
    EXPECT_EQ(required(record, u"tools", decodeUuidList), std::nullopt);
}

TEST(JsonCodingLists, EncodeAsTheirElementsDo) {
    const QUuid id = QUuid::createUuid();

    EXPECT_EQ(encodeList(QList<QUuid>{id}, encodeUuid), QJsonArray{encodeUuid(id)});
    // The empty element must come back in its place and not be dropped. The expected list stands
    // in parentheses because the macro would otherwise split it at the comma.
    EXPECT_EQ(decodeDataList(encodeList(QList<QByteArray>{"ab", QByteArray()}, encodeData)),
              (QList<QByteArray>{"ab", QByteArray()}));
}

TEST(JsonCodingDocuments, CompactTextHasNoLayoutWhiteSpace) {
    // The keys are given out of order, yet "entries" comes first in the text because QJsonObject
    // sorts them. The space in "a b" is content and stays.
    const QJsonObject record{{QStringLiteral("windows"), QJsonArray()},
                             {QStringLiteral("entries"), QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("a b")}}}}};

    EXPECT_EQ(compact(record), QByteArray(R"({"entries":[{"text":"a b"}],"windows":[]})"));
    EXPECT_EQ(compact(QJsonArray{1, 2}), QByteArray("[1,2]"));
}

TEST(JsonCodingDocuments, ParseAcceptsOnlyAWholeObjectOrArrayInValidUtf8) {
    EXPECT_TRUE(parse(R"({"a":"ä"})").has_value());
    EXPECT_TRUE(parse("[]").has_value());
    // In order: a byte that cannot occur in UTF-8, text after the object, a bare string at the top
    // level, an object cut short, and no input.
    for (const QByteArray& bytes : {QByteArray("{\"a\":\"\xff\"}"), QByteArray("{\"a\":1} x"), QByteArray("\"text\""),
                                    QByteArray("{\"a\":"), QByteArray()}) {
        EXPECT_EQ(parse(bytes), std::nullopt) << bytes.toStdString();
    }
}
