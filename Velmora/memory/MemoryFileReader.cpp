/*
 * Parses the compact JSON with one cursor, m_at, that moves only forward over m_text. take() is
 * the basic step: it matches an exact run of bytes and passes it, or leaves the cursor in place,
 * so an optional member is tried by its key. The value readers accept only the writer's spelling,
 * and the first mismatch ends the whole read with nothing. This strictness is what lets read()
 * offer a record's bytes as its encoding. The views it returns need the caller's bytes to stay
 * alive.
 */
#include "memory/MemoryFileReader.h"

#include "platform/store/JsonCoding.h"

#include <QJsonValue>
#include <QStringDecoder>
#include <charconv>
#include <cstring>

namespace {
constexpr qsizetype uuidLength = 36;
// The largest token count or capacity a file may hold, as the JSON decoder has it.
constexpr int maxCount = 1'000'000;
constexpr qsizetype maxCountDigits = 7;
// Up to this many digits a decimal reads back as itself, so it is the shortest form of its double.
constexpr qsizetype exactDigits = 15;
// Dates are written in whole milliseconds.
constexpr qsizetype maxFractionDigits = 3;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int upperHexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int lowerHexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The character a short escape stands for; 0 for none.
char16_t shortEscape(char c) {
    // The escape \/ is valid JSON but is not listed, so a text with it is left to the JSON
    // decoder.
    switch (c) {
    case '"': return u'"';
    case '\\': return u'\\';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    default: return 0;
    }
}

bool hasShortEscape(int unit) {
    return unit == '\b' || unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r';
}

bool holdsZeroWidthNoBreakSpace(QByteArrayView bytes) {
    // An empty view may have a null pointer, which memchr must not be given even for zero bytes.
    if (bytes.isEmpty())
        return false;
    const char* const end = bytes.data() + bytes.size();
    // U+FEFF is EF BB BF in UTF-8. Other characters begin with EF too, such as EF BC 81, so the
    // next two bytes decide, and the search goes on one byte further if they differ.
    for (const char* at = bytes.data(); (at = static_cast<const char*>(std::memchr(at, 0xEF, end - at))); ++at) {
        if (end - at >= 3 && at[1] == '\xBB' && at[2] == '\xBF')
            return true;
    }
    return false;
}

// UTF-8 to text, nothing for bytes the JSON decoder would refuse. A U+FEFF is left to the
// JSON decoder too, which reads it its own way.
std::optional<QString> decoded(QByteArrayView bytes) {
    if (holdsZeroWidthNoBreakSpace(bytes))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError() tells something only
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
}

std::optional<MemoryFileReader::Read> MemoryFileReader::read(const QByteArray& bytes) {
    MemoryFileReader reader(bytes);
    Read read;
    // The chain follows the order of the file, and each step relies on the cursor the one before
    // left. The edition may be missing, but once its key is there an id and a comma must follow.
    // The last test refuses anything after the closing brace, even a newline.
    if (!reader.take("{") || (reader.take("\"edition\":") && (!reader.uuid() || !reader.take(",")))
        || !reader.take("\"entries\":")
        || !reader.array(read.content.entries, read.entryTexts, &MemoryFileReader::entry)
        || !reader.take(",\"windows\":")
        || !reader.array(read.content.windows, read.windowTexts, &MemoryFileReader::window) || !reader.take("}")
        || reader.m_at != bytes.size())
        return std::nullopt;
    return read;
}

template <typename T>
bool MemoryFileReader::array(QList<T>& records, QList<QByteArrayView>& texts,
                             std::optional<T> (MemoryFileReader::*record)()) {
    if (!take("["))
        return false;
    if (take("]"))
        return true;
    // After a comma a record must follow, so "[a,]" fails in the record reader.
    do {
        const qsizetype start = m_at;
        std::optional<T> one = (this->*record)();
        if (!one)
            return false;
        records.append(std::move(*one));
        // The cursor now stands just behind the record, so the view covers it from brace to brace.
        // Both lists grow together, which keeps a text at its record's index.
        texts.append(m_text.sliced(start, m_at - start));
    } while (take(","));
    return take("]");
}

// The members in the order the writer puts them: sorted by name.
std::optional<ContextWindow> MemoryFileReader::window() {
    if (!take("{") || !take("\"capacity\":"))
        return std::nullopt;
    const std::optional<int> capacity = count();
    std::optional<bool> core;
    // The comma is matched together with the key: if "core" is missing, the cursor stays before
    // the comma, which the next step takes.
    if (capacity && take(",\"core\":")) {
        core = boolean();
        if (!core)
            return std::nullopt;
    }
    if (!capacity || !take(",") || !take("\"id\":"))
        return std::nullopt;
    const std::optional<QUuid> id = uuid();
    if (!id || !take(",") || !take("\"name\":"))
        return std::nullopt;
    std::optional<QString> name = string();
    if (!name || !take("}"))
        return std::nullopt;
    return ContextWindow{*id, std::move(*name), *capacity, core};
}

std::optional<MemoryEntry> MemoryFileReader::entry() {
    if (!take("{"))
        return std::nullopt;
    std::optional<bool> automatic;
    // "auto" comes first in its object, so its comma stands behind it; "tokens" and "windowID"
    // have theirs in front.
    if (take("\"auto\":")) {
        automatic = boolean();
        if (!automatic || !take(","))
            return std::nullopt;
    }
    if (!take("\"date\":"))
        return std::nullopt;
    // The local variable hides the method of the same name, hence this->.
    const std::optional<QDateTime> date = this->date();
    if (!date || !take(",") || !take("\"id\":"))
        return std::nullopt;
    const std::optional<QUuid> id = uuid();
    if (!id || !take(",") || !take("\"kind\":"))
        return std::nullopt;
    MemoryEntry::Kind kind;
    if (take("\"note\""))
        kind = MemoryEntry::Kind::note;
    else if (take("\"chat\""))
        kind = MemoryEntry::Kind::chat;
    else
        return std::nullopt;
    if (!take(",") || !take("\"text\":"))
        return std::nullopt;
    std::optional<QString> text = string();
    if (!text)
        return std::nullopt;
    std::optional<int> tokens;
    if (take(",\"tokens\":")) {
        tokens = count();
        if (!tokens)
            return std::nullopt;
    }
    std::optional<QUuid> windowID;
    if (take(",\"windowID\":")) {
        windowID = uuid();
        if (!windowID)
            return std::nullopt;
    }
    if (!take("}"))
        return std::nullopt;
    return MemoryEntry{*id, *date, kind, std::move(*text), windowID, automatic, tokens};
}

bool MemoryFileReader::take(QByteArrayView expected) {
    // The remaining length is tested first, so memcmp never reads past the end.
    if (m_text.size() - m_at < expected.size() || std::memcmp(m_text.data() + m_at, expected.data(), expected.size()) != 0)
        return false;
    m_at += expected.size();
    return true;
}

// Only the writer's escapes: the short ones JSON has, \u00xx for other control characters.
std::optional<QString> MemoryFileReader::string() {
    if (!take("\""))
        return std::nullopt;
    QString text;
    qsizetype runStart = m_at;
    // Decodes the bytes since the last escape. A run ends at a quote or backslash, both ASCII, so
    // it never cuts a valid UTF-8 sequence in two.
    const auto appendRun = [&](qsizetype end) {
        const std::optional<QString> run = decoded(m_text.sliced(runStart, end - runStart));
        if (run)
            text += *run;
        return run.has_value();
    };
    uchar beyondAscii = 0;
    while (m_at < m_text.size()) {
        // The plain run up to the next quote, backslash or control character.
        const uchar* const data = reinterpret_cast<const uchar*>(m_text.data());
        while (m_at < m_text.size() && data[m_at] >= 0x20 && data[m_at] != '"' && data[m_at] != '\\')
            beyondAscii |= data[m_at++];
        if (m_at == m_text.size())
            break;
        const uchar c = data[m_at];
        if (c == '"') {
            const qsizetype end = m_at++;
            // Mostly a text without escapes: decoded in one piece, nothing appended.
            if (text.isEmpty() && beyondAscii < 0x80)
                return QString::fromLatin1(m_text.sliced(runStart, end - runStart));
            if (text.isEmpty())
                return decoded(m_text.sliced(runStart, end - runStart));
            return appendRun(end) ? std::optional<QString>(std::move(text)) : std::nullopt;
        }
        if (c < 0x20)
            return std::nullopt;
        if (!appendRun(m_at) || m_at + 1 >= m_text.size())
            return std::nullopt;
        const char escape = m_text[m_at + 1];
        if (const char16_t unit = shortEscape(escape)) {
            text += QChar(unit);
            // The four digits stand at m_at + 2 to m_at + 5, so the last of these must lie within
            // the text.
            m_at += 2;
        } else if (escape == 'u' && m_at + 5 < m_text.size()) {
            int unit = 0;
            for (int digit = 2; digit <= 5; ++digit) {
                const int value = lowerHexValue(m_text[m_at + digit]);
                // "001f" gives 0, 0, 1, 31. A bad digit sets 0x10000, which stays above the limit
                // whatever follows and reaches at most about 2^28, so int does not overflow.
                unit = value < 0 ? 0x10000 : unit * 16 + value;
            }
            if (unit >= 0x20 || hasShortEscape(unit))
                return std::nullopt;
            text += QChar(char16_t(unit));
            m_at += 6;
        } else {
            return std::nullopt;
        }
        runStart = m_at;
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

std::optional<QUuid> MemoryFileReader::uuid() {
    // The id takes 38 bytes with its quotes; the length is tested before either quote is read.
    if (m_at + uuidLength + 2 > m_text.size() || m_text[m_at] != '"' || m_text[m_at + uuidLength + 1] != '"')
        return std::nullopt;
    const char* const text = m_text.data() + m_at + 1;
    // The 32 upper-case digits in order, hyphens where they belong: the id's 16 bytes.
    uchar bytes[16];
    int digit = 0;
    for (qsizetype i = 0; i < uuidLength; ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
            continue;
        }
        const int value = upperHexValue(c);
        if (value < 0)
            return std::nullopt;
        // Two digits make a byte, the high half first: "A7" gives 0xA0, then 0xA7. The first
        // assigns, so the unset array is never read.
        bytes[digit / 2] = digit % 2 == 0 ? uchar(value << 4) : uchar(bytes[digit / 2] | value);
        ++digit;
    }
    m_at += uuidLength + 2;
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// A whole number as the writer gives it: no sign, no leading zero.
std::optional<int> MemoryFileReader::count() {
    const qsizetype start = m_at;
    while (m_at < m_text.size() && isDigit(m_text[m_at]))
        ++m_at;
    const qsizetype digits = m_at - start;
    // "0" passes, "007" does not. At most seven digits keep the sum below at 9999999 or less, well
    // within int, before it is held against maxCount.
    if (digits == 0 || digits > maxCountDigits || (digits > 1 && m_text[start] == '0'))
        return std::nullopt;
    int value = 0;
    for (qsizetype i = start; i < m_at; ++i)
        value = value * 10 + (m_text[i] - '0');
    if (value > maxCount)
        return std::nullopt;
    return value;
}

// Seconds in the writer's form: a whole number, or at most three decimals without a
// trailing zero. Such a decimal is the shortest form of its double, which the writer gives.
std::optional<QDateTime> MemoryFileReader::date() {
    const qsizetype start = m_at;
    const bool negative = take("-");
    const qsizetype wholeStart = m_at;
    while (m_at < m_text.size() && isDigit(m_text[m_at]))
        ++m_at;
    const qsizetype wholeDigits = m_at - wholeStart;
    qsizetype fractionDigits = 0;
    if (take(".")) {
        const qsizetype fractionStart = m_at;
        while (m_at < m_text.size() && isDigit(m_text[m_at]))
            ++m_at;
        fractionDigits = m_at - fractionStart;
        // "12.5" passes; "12." and "12.50" do not.
        if (fractionDigits == 0 || fractionDigits > maxFractionDigits || m_text[m_at - 1] == '0')
            return std::nullopt;
    }
    // A leading zero is allowed only alone before the point: "0", "0.5" and "-0.5" pass, "00.5"
    // and "-0" do not. An exponent is not read here, so the "e" in "1e5" fails at the comma
    // entry() expects next.
    const bool zeroFirst = wholeDigits > 0 && m_text[wholeStart] == '0';
    if (wholeDigits == 0 || wholeDigits + fractionDigits > exactDigits
        || (zeroFirst && (wholeDigits > 1 || (negative && fractionDigits == 0))))
        return std::nullopt;
    double seconds = 0;
    const char* const end = m_text.data() + m_at;
    // from_chars does not depend on the locale; it starts at the sign, so the minus is included.
    const std::from_chars_result parsed = std::from_chars(m_text.data() + start, end, seconds);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    const std::optional<QDateTime> date = JsonCoding::decodeDate(QJsonValue(seconds));
    // A date the writer would give other seconds (beyond milliseconds) is left to the decoder.
    if (!date || JsonCoding::encodeDate(*date) != seconds)
        return std::nullopt;
    return date;
}

std::optional<bool> MemoryFileReader::boolean() {
    if (take("true"))
        return true;
    if (take("false"))
        return false;
    return std::nullopt;
}
