/*
 * Checks text against the exact compact form that a chain of calls describes, and separately
 * splits an object's arrays into their elements. Each chained call takes its member off the front
 * of m_rest, so calls must follow the order of the text. A mismatch clears m_ok for good, which
 * lets a caller ask matchesWhole() once at the end. The elements from arrays() are views, so the
 * text passed in must outlive them.
 */
#include "platform/store/CompactJsonReader.h"

namespace {
constexpr qsizetype uuidLength = 36;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int lowerHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool hasShortEscape(int unit) {
    return unit == '\b' || unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r';
}

// Moves `at` past the string that starts there.
void skipString(QByteArrayView text, qsizetype& at) {
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            break;
    }
    // Without a closing quote this lands beyond the text's size, which the callers treat as
    // failure.
    ++at;
}

// Moves `at` past the value that starts there; false at white space outside strings.
bool skipValue(QByteArrayView text, qsizetype& at) {
    const qsizetype start = at;
    int depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isSpace(c))
            return false;
        // A number or literal ends where its container goes on.
        if (depth == 0 && (c == ',' || c == '}' || c == ']'))
            break;
        if (c == '"') {
            skipString(text, at);
        } else {
            // Both kinds of bracket share one count: {"a":[1,2]} goes 1, 2, 1, 0 and ends there.
            // Those inside strings are skipped before they could count.
            depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0;
            ++at;
        }
        if (depth == 0 && (c == '"' || c == '}' || c == ']'))
            break;
    }
    // An empty value fails here, as at the second comma of [1,,2].
    return at > start && at <= text.size();
}

// Starts at the opening bracket and leaves `at` past the closing one. "[1,2]" gives "1" and "2";
// "[1,]" fails because no value follows the comma.
std::optional<QList<QByteArrayView>> elements(QByteArrayView text, qsizetype& at) {
    QList<QByteArrayView> found;
    ++at;
    if (at < text.size() && text[at] == ']') {
        ++at;
        return found;
    }
    while (at < text.size()) {
        const qsizetype start = at;
        if (!skipValue(text, at) || at >= text.size())
            return std::nullopt;
        found.append(text.sliced(start, at - start));
        const char next = text[at++];
        if (next == ']')
            return found;
        if (next != ',')
            return std::nullopt;
    }
    return std::nullopt;
}
}

CompactJsonReader::CompactJsonReader(QByteArrayView object) : m_rest(object) {
    take("{");
}

// Compares only the front of the text: where 1 is expected and 12 stands, the leftover 2 fails the
// next step.
CompactJsonReader& CompactJsonReader::literal(QLatin1StringView key, QByteArrayView value) {
    if (takeKey(key))
        take(value);
    return *this;
}

CompactJsonReader& CompactJsonReader::string(QLatin1StringView key) {
    if (!takeKey(key) || !take("\""))
        return *this;
    for (qsizetype at = 0; at < m_rest.size(); ++at) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters.
        const uchar c = uchar(m_rest[at]);
        if (c == '"') {
            m_rest = m_rest.sliced(at + 1);
            return *this;
        }
        if (c < 0x20)
            break;
        if (c != '\\')
            continue;
        const char escape = at + 1 < m_rest.size() ? m_rest[++at] : 0;
        if (escape == '"' || escape == '\\' || escape == 'b' || escape == 'f' || escape == 'n' || escape == 'r' || escape == 't')
            continue;
        // The writer escapes only the other control characters this way.
        if (escape != 'u' || at + 4 >= m_rest.size())
            break;
        int unit = 0;
        for (int digit = 1; digit <= 4; ++digit) {
            const int value = lowerHexValue(m_rest[at + digit]);
            // A bad digit lifts the unit above every four-digit value, and no later digit brings
            // it back, so the range test below refuses it.
            unit = value < 0 ? 0x10000 : unit * 16 + value;
        }
        if (unit >= 0x20 || hasShortEscape(unit))
            break;
        at += 4;
    }
    m_ok = false;
    return *this;
}

CompactJsonReader& CompactJsonReader::uuid(QLatin1StringView key) {
    // Counting the closing quote here keeps the loop below within the text.
    if (!takeKey(key) || !take("\"") || m_rest.size() < uuidLength + 1) {
        m_ok = false;
        return *this;
    }
    for (qsizetype i = 0; i < uuidLength; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? m_rest[i] != '-' : !isUpperHex(m_rest[i])) {
            m_ok = false;
            return *this;
        }
    }
    m_rest = m_rest.sliced(uuidLength);
    take("\"");
    return *this;
}

bool CompactJsonReader::matchesWhole() const {
    return m_ok && m_rest == "}";
}

bool CompactJsonReader::takeKey(QLatin1StringView key) {
    if (!m_first)
        take(",");
    m_first = false;
    return take("\"") && take(QByteArrayView(key.data(), key.size())) && take("\":");
}

// After a failure m_rest stays where it was, and later calls fail even if their text would match.
bool CompactJsonReader::take(QByteArrayView expected) {
    m_ok = m_ok && m_rest.startsWith(expected);
    if (m_ok)
        m_rest = m_rest.sliced(expected.size());
    return m_ok;
}

std::optional<CompactJsonReader::Arrays> CompactJsonReader::arrays(QByteArrayView object) {
    Arrays found;
    if (!object.startsWith('{') || !object.endsWith('}'))
        return std::nullopt;
    qsizetype at = 1;
    if (object.size() == 2)
        return found;
    while (at < object.size()) {
        const qsizetype keyStart = at;
        if (object[at] != '"')
            return std::nullopt;
        skipString(object, at);
        if (at >= object.size() || object[at] != ':')
            return std::nullopt;
        // `at` is already past the closing quote, hence the 2. The key stays as written, with its
        // escapes undecoded.
        const QByteArrayView key = object.sliced(keyStart + 1, at - keyStart - 2);
        ++at;
        if (at < object.size() && object[at] == '[') {
            std::optional<QList<QByteArrayView>> array = elements(object, at);
            if (!array || found.contains(key))
                return std::nullopt;
            // Only arrays are kept; other members are walked over, but a malformed one still fails
            // the whole object.
            found.insert(key, std::move(*array));
        } else if (!skipValue(object, at)) {
            return std::nullopt;
        }
        if (at >= object.size())
            return std::nullopt;
        const char next = object[at++];
        // The brace that ends the object has to be the last byte.
        if (next == '}')
            return at == object.size() ? std::optional(found) : std::nullopt;
        if (next != ',')
            return std::nullopt;
    }
    return std::nullopt;
}
