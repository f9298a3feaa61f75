#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>

// One JSON object written straight into compact text, with the escapes and number forms
// of QJsonDocument's compact writer, for records that are written one at a time. Qt
// writes an object's keys sorted: members added in that order give its bytes exactly.
class CompactJsonObject {
public:
    CompactJsonObject& addString(QLatin1StringView key, QStringView text);
    CompactJsonObject& addNumber(QLatin1StringView key, double number);
    CompactJsonObject& addBool(QLatin1StringView key, bool value);
    // `json` is already compact JSON text (an array or object written elsewhere).
    CompactJsonObject& addRaw(QLatin1StringView key, const QByteArray& json);
    QByteArray text() const { return m_text + '}'; }

    // A JSON string literal of `text`: control characters, quotes and backslashes escaped,
    // a surrogate without its partner as \uXXXX (it has no UTF-8 form), the rest UTF-8.
    static void appendString(QByteArray& out, QStringView text);
    // Whole numbers up to 2^53 in integer form, the rest in the shortest form that reads
    // back as the same double; infinities and NaN (JSON has none) as null.
    static void appendNumber(QByteArray& out, double number);

private:
    void addKey(QLatin1StringView key);

    QByteArray m_text{"{"};
};
