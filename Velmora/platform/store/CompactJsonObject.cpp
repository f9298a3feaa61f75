/*
 * Builds one JSON object by appending to a buffer that starts as an opening brace; text() adds the
 * closing brace to its result only, so members can still follow. Every add method lets addKey()
 * write the separator and key, then appends its value. Keys are copied without escaping, so a
 * caller must pass ones that need none, and must see to their order and uniqueness.
 */
#include "platform/store/CompactJsonObject.h"

#include <QLocale>
#include <cmath>

namespace {
// Up to this size every whole number has a double of its own, and the cast to qint64 stays in
// range.
constexpr double maxExactInteger = 9007199254740992.0;  // 2^53
// The longest form of one UTF-16 unit: "\uXXXX".
constexpr qsizetype maxBytesPerUnit = 6;

char* escaped(char* cursor, char16_t unit) {
    *cursor++ = '\\';
    *cursor++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *cursor++ = "0123456789abcdef"[(unit >> shift) & 0xf];
    return cursor;
}

char* ascii(char* cursor, char16_t unit) {
    char shortEscape = 0;
    switch (unit) {
    case u'"': shortEscape = '"'; break;
    case u'\\': shortEscape = '\\'; break;
    case u'\b': shortEscape = 'b'; break;
    case u'\f': shortEscape = 'f'; break;
    case u'\n': shortEscape = 'n'; break;
    case u'\r': shortEscape = 'r'; break;
    case u'\t': shortEscape = 't'; break;
    default:
        if (unit < 0x20)
            return escaped(cursor, unit);
        *cursor++ = char(unit);
        return cursor;
    }
    *cursor++ = '\\';
    *cursor++ = shortEscape;
    return cursor;
}

// For points from 0x80 up, as ascii() takes the rest. The branches write all but the last byte,
// which is the same for each length: U+20AC becomes e2 82 ac.
char* utf8(char* cursor, char32_t point) {
    if (point < 0x800) {
        *cursor++ = char(0xc0 | (point >> 6));
    } else if (point < 0x10000) {
        *cursor++ = char(0xe0 | (point >> 12));
        *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
    } else {
        *cursor++ = char(0xf0 | (point >> 18));
        *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
        *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
    }
    *cursor++ = char(0x80 | (point & 0x3f));
    return cursor;
}
}

CompactJsonObject& CompactJsonObject::addString(QLatin1StringView key, QStringView text) {
    addKey(key);
    appendString(m_text, text);
    return *this;
}

CompactJsonObject& CompactJsonObject::addNumber(QLatin1StringView key, double number) {
    addKey(key);
    appendNumber(m_text, number);
    return *this;
}

CompactJsonObject& CompactJsonObject::addBool(QLatin1StringView key, bool value) {
    addKey(key);
    m_text += value ? "true" : "false";
    return *this;
}

CompactJsonObject& CompactJsonObject::addRaw(QLatin1StringView key, const QByteArray& json) {
    addKey(key);
    m_text += json;
    return *this;
}

void CompactJsonObject::addKey(QLatin1StringView key) {
    // A size of 1 is the opening brace alone, so the first member gets no comma.
    if (m_text.size() > 1)
        m_text += ',';
    m_text += '"';
    m_text += QByteArrayView(key.data(), key.size());
    m_text += "\":";
}

void CompactJsonObject::appendString(QByteArray& out, QStringView text) {
    // Room for the worst case first, so the loop writes through a plain pointer.
    const qsizetype start = out.size();
    // Two units reserve 14 bytes, quotes included; the truncate at the end gives back what was not
    // used.
    out.resize(start + text.size() * maxBytesPerUnit + 2);
    char* const begin = out.data();
    char* cursor = begin + start;
    *cursor++ = '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            cursor = ascii(cursor, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            cursor = utf8(cursor, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            // The pair was written as one character, so its second half must not be met again as a
            // lone surrogate.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            cursor = escaped(cursor, unit);
        } else {
            cursor = utf8(cursor, unit);
        }
    }
    *cursor++ = '"';
    out.truncate(cursor - begin);
}

// 3.0 is written as 3 and 2.5 as 2.5, while negative zero takes the integer path and loses its
// sign.
void CompactJsonObject::appendNumber(QByteArray& out, double number) {
    if (!std::isfinite(number))
        out += "null";
    else if (std::trunc(number) == number && std::abs(number) <= maxExactInteger)
        out += QByteArray::number(qint64(number));
    else
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}
