/*
 * Checks that the JSON text built by CompactJsonObject matches, byte for byte, what Qt's compact
 * writer produces. The string and number tests each run a table of awkward values through one
 * append function and compare the result with qtText. The last test chains the add calls and
 * compares a whole object with the text of an equal QJsonObject.
 */
#include "platform/store/CompactJsonObject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// What Qt's compact writer makes of one value, without the array around it.
QByteArray qtText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the brackets: [1.5] is five bytes, so mid(1, 3) leaves 1.5.
    return array.mid(1, array.size() - 2);
}

// Taking plain code units lets a test place a NUL or half a surrogate pair anywhere in the text.
QString withUnits(std::initializer_list<char16_t> units) {
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}
}

TEST(CompactJsonObject, StringsComeOutAsQtWritesThem) {
    const QString texts[] = {
        QString(),
        u"Grüße aus Malmö"_s,
        u"Er sagte \"Hallo\" und ging"_s,
        u"C:\\Users\\ada\\notes.txt"_s,
        u"a/b </script>"_s,
        u"Zeile 1\nZeile 2\r\n\tEingerückt\b\f"_s,
        withUnits({0x0, 0x1, 0x1f, 0x7f, 0x80, 0x9f, 0xa0}),
        u"Kaffee ☕ und 😀 🇩🇪 👩🏽‍💻"_s,
        withUnits({u'a', 0xd83d}),          // high surrogate at the end
        withUnits({0xde00, u'b'}),          // low surrogate alone
        withUnits({0xd83d, u'x', 0xde00}),  // both halves, apart
        withUnits({0xdbff, 0xdfff, 0xfffe, 0xffff, 0x2028, 0x2029}),
        QString(1000, QChar(0x1)),
    };
    for (const QString& text : texts) {
        QByteArray written;
        CompactJsonObject::appendString(written, text);

        EXPECT_EQ(written, qtText(text)) << text.toStdU16String().size();
        EXPECT_EQ(QJsonDocument::fromJson('[' + written + ']').array().first().toString(), text);
    }
}

TEST(CompactJsonObject, NumbersComeOutAsQtWritesThem) {
    // Includes 2^53 (9007199254740992), past which doubles skip odd integers, the smallest
    // positive double, and infinity and NaN, which JSON cannot express and Qt writes as null.
    const double numbers[] = {
        0.0, -0.0, 1.0, -1.0, 400, 1'000'000, 0.5, -86400.25, 739000000.125, 739692800.123, -978307200.001,
        0.001, 1.5e-5, -1e-7, 0.1 + 0.2, 1e15 + 0.5, 9007199254740992.0, -9007199254740992.0,
        9007199254740994.0, 1e16, 9.2e18, 1e21, 1.2345678901234567e19, 8.9e15, 1e300, 5e-324,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    };
    for (double number : numbers) {
        QByteArray written;
        CompactJsonObject::appendNumber(written, number);

        EXPECT_EQ(written, qtText(number)) << number;
    }
}

TEST(CompactJsonObject, MembersInSortedOrderGiveQtsBytes) {
    const QString text = u"\"zitiert\" \\ 😀"_s + QChar(0xd800);
    CompactJsonObject object;
    object.addBool("auto"_L1, true)
        .addNumber("date"_L1, -3600.5)
        .addRaw("list"_L1, "[1,\"a\"]")
        .addString("text"_L1, text)
        .addNumber("tokens"_L1, 12);

    // QJsonObject sorts its keys, so the bytes can match only because the members above were added
    // in that same alphabetical order.
    const QJsonObject expected{{u"auto"_s, true}, {u"date"_s, -3600.5}, {u"list"_s, QJsonArray{1, u"a"_s}},
                               {u"text"_s, text}, {u"tokens"_s, 12}};
    EXPECT_EQ(object.text(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    EXPECT_EQ(CompactJsonObject().text(), QByteArray("{}"));
}
