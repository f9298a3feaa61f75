/*
 * Converts a settings map to INI text and back, in the format QSettings uses. Encoding sorts the
 * keys into sections by the part before their first slash, then escapes each key and turns each
 * value into text, with an "@" form for types plain text cannot carry. Decoding walks the bytes
 * one logical line at a time; a header sets the prefix for the keys after it, and other lines are
 * split at their "=" and unescaped. The two halves mirror each other, so a change to an escape or
 * an "@" form on one side needs its counterpart on the other.
 */
#include "platform/store/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QStringList>
#include <optional>
#include <utility>

namespace {
constexpr char hexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The characters a key keeps as they are; the others are escaped, so a "=", "]" or blank in a key
// cannot be taken for syntax.
bool isPlainKeyCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'-' || c == u'.';
}

// Encoding

void appendEscapedKey(const QString& key, QByteArray& out) {
    for (const QChar c : key) {
        const char16_t unit = c.unicode();
        // A backslash stands for the slash between subgroups: "a/b c" is written as a\b%20c.
        if (unit == u'/') {
            out += '\\';
        } else if (isPlainKeyCharacter(unit)) {
            out += char(unit);
        } else if (unit <= 0xFF) {
            out += '%';
            out += hexDigits[unit / 16];
            out += hexDigits[unit % 16];
        } else {
            // Four digits for each UTF-16 unit, so U+20AC becomes %U20AC and a surrogate pair
            // becomes two such escapes.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigits[(unit >> shift) & 0xF];
        }
    }
}

QByteArray hexEscape(char16_t unit) {
    return "\\x" + QByteArray::number(unit, 16);
}

void appendEscapedString(const QString& text, QByteArray& out) {
    // Byte arrays and streamed values keep every byte above ASCII as an escape.
    const bool asUtf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    // The buffer already holds the key and perhaps earlier items, so the quoting at the end must
    // look at and wrap only what is added from here.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // Set after an escape of open length. The reader takes every digit that follows, so U+0001
    // before "b" must become \x1\x62; written as \x1b it would read back as one character.
    bool escapeNextIfHexDigit = false;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        // Unquoted, a ";" would start a comment and a "," would split the value into a list.
        if (unit == u';' || unit == u',' || unit == u'=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && isHexDigit(unit)) {
            out += hexEscape(unit);
            // The flag stays set, because this escape is open-ended too: a whole run of hex digits
            // is escaped up to the first other character.
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (unit) {
        case u'\0': out += "\\0"; escapeNextIfHexDigit = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(unit);
            break;
        default:
            if (unit <= 0x1F || (unit >= 0x7F && !asUtf8)) {
                out += hexEscape(unit);
                escapeNextIfHexDigit = true;
            } else if (unit < 0x80) {
                out += char(unit);
            } else if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
                // Both halves are converted together, since neither has a UTF-8 form by itself.
                out += text.mid(index, 2).toUtf8();
                ++index;
            } else {
                out += QString(QChar(unit)).toUtf8();
            }
        }
    }
    // The reader strips blanks around unquoted text, so one at either end has to be inside quotes
    // to survive.
    const bool outerSpace = out.size() > start && (out.at(start) == ' ' || out.back() == ' ');
    if (needsQuotes || outerSpace) {
        out.insert(start, '"');
        out += '"';
    }
}

// The text form of one value before escaping. A leading "@" marks a typed form, which variantOf()
// undoes.
QString variantText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        // Text holding a null character gets its own typed form, whatever it starts with.
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        // Text that itself starts with "@" gets a second one, so "@home" is stored as "@@home" and
        // is not taken for a typed form.
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    default: {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        // Must equal the version variantOf() sets for "@Variant(", or the streamed bytes would be
        // read in another layout.
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
        // Latin-1 maps each byte to one character of the same number, so the binary stream passes
        // through a string unchanged.
        return QStringLiteral("@Variant(") + QString::fromLatin1(streamed) + u')';
    }
    }
}

void appendValue(const QVariant& value, QByteArray& out) {
    // The reader recognises a list by its commas, and a list of one has none. A QVariantList with
    // one item is therefore streamed whole as a single value.
    const bool isList = value.typeId() == QMetaType::QStringList
        || (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!isList) {
        appendEscapedString(variantText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // An empty list must not read back as one empty string.
    if (items.isEmpty())
        out += "@Invalid()";
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (index > 0)
            out += ", ";
        appendEscapedString(variantText(items.at(index)), out);
    }
}

// Decoding

QString unescapedKey(QByteArrayView key) {
    QString result;
    qsizetype index = 0;
    while (index < key.size()) {
        const char c = key.at(index);
        if (c == '\\') {
            result += u'/';
            ++index;
            continue;
        }
        // A "%" that ends the key has no digits after it and is kept as text.
        if (c != '%' || index == key.size() - 1) {
            qsizetype end = index + 1;
            while (end < key.size() && key.at(end) != '%' && key.at(end) != '\\')
                ++end;
            result += QString::fromUtf8(key.sliced(index, end - index));
            index = end;
            continue;
        }
        const bool wide = key.at(index + 1) == 'U';
        const qsizetype first = index + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        // The length is checked before slicing. When digits are missing or wrong, `ok` stays
        // false, the "%" is kept and reading goes on right after it.
        const ushort unit = first + digits <= key.size() ? key.sliced(first, digits).toByteArray().toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++index;
            continue;
        }
        result += QChar(unit);
        index = first + digits;
    }
    return result;
}

int octalDigit(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Drops blanks at the end, but none before `limit`: those came from an escape and belong to the
// value. For a\t followed by two spaces the limit is 2, so the tab stays and the spaces go.
void chopTrailingSpaces(QString& text, qsizetype limit) {
    qsizetype size = text.size();
    while (size > limit && (text.at(size - 1) == u' ' || text.at(size - 1) == u'\t'))
        --size;
    text.truncate(size);
}

// One value: a string, or a list when an unquoted comma separates items.
struct ValueText {
    // Also the item being read: at each comma its text moves to `items` and it starts again empty.
    QString single;
    QStringList items;
    bool isList = false;
};

// The character for a one-letter escape, or 0 when `c` is none. "\0" is not among them; it is read
// as an octal number.
char simpleEscape(char c) {
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\': return c;
    default: return 0;
    }
}

// An escape after the backslash at `index`; moves `index` past it.
void appendEscape(QByteArrayView text, qsizetype& index, QString& out) {
    // The caller has checked that a character follows the backslash.
    const char c = text.at(index++);
    if (const char plain = simpleEscape(c)) {
        out += QLatin1Char(plain);
        return;
    }
    if (c == '\n' || c == '\r') {
        // A continued line: the break goes, with the other half of a CRLF or LFCR pair.
        if (index < text.size() && (text.at(index) == '\n' || text.at(index) == '\r') && text.at(index) != c)
            ++index;
        return;
    }
    const bool hex = c == 'x';
    if (!hex && octalDigit(c) < 0)
        return;  // an unknown escape drops the character
    uint value = hex ? 0 : uint(octalDigit(c));
    const int base = hex ? 16 : 8;
    // Takes as many digits as there are: \x41 gives 4, then 4 * 16 + 1 = 65, an "A". Just the low
    // 16 bits are kept, so \x12345 gives U+2345.
    while (index < text.size()) {
        const int digit = hex ? hexDigit(text.at(index)) : octalDigit(text.at(index));
        if (digit < 0)
            break;
        value = value * base + uint(digit);
        ++index;
    }
    // "x" is no hex digit, so finding it right before `index` shows that the loop took nothing.
    if (hex && index > 0 && text.at(index - 1) == 'x')
        return;  // "\x" without digits
    out += QChar(char16_t(value));
}

// Reads a value in one pass. For a, "b, c" ,d the first comma ends "a", the quoted one is plain
// text, the blank after the closing quote is skipped, and the result is the list "a", "b, c", "d".
ValueText unescapedValue(QByteArrayView text) {
    ValueText value;
    QString& current = value.single;
    bool inQuotes = false;
    bool currentQuoted = false;
    qsizetype chopLimit = 0;
    qsizetype index = 0;
    const auto skipSpaces = [&] {
        while (index < text.size() && (text.at(index) == ' ' || text.at(index) == '\t'))
            ++index;
        // What stands before this point is protected from chopTrailingSpaces().
        chopLimit = current.size();
    };
    skipSpaces();
    while (index < text.size()) {
        const char c = text.at(index);
        if (c == '\\') {
            ++index;
            if (index < text.size())
                appendEscape(text, index, current);
            chopLimit = current.size();
        } else if (c == '"') {
            ++index;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            // An item with quotes in it keeps its trailing blanks, which is what the writer quotes
            // them for.
            if (!currentQuoted)
                chopTrailingSpaces(current, chopLimit);
            value.isList = true;
            value.items.append(std::exchange(current, QString()));
            currentQuoted = false;
            ++index;
            skipSpaces();
        } else {
            qsizetype end = index + 1;
            // A comma ends the run only outside quotes; inside them it is part of the text.
            while (end < text.size() && text.at(end) != '\\' && text.at(end) != '"' && (text.at(end) != ',' || inQuotes))
                ++end;
            current += QString::fromUtf8(text.sliced(index, end - index));
            index = end;
        }
    }
    if (!currentQuoted)
        chopTrailingSpaces(current, chopLimit);
    // The last item has no comma after it and is added here, so "a," gives two items, the second
    // one empty.
    if (value.isList)
        value.items.append(current);
    return value;
}

// Undoes variantText(). Text with an "@" that fits none of the forms comes back as it stands, and
// the numbers passed to sliced() are the lengths of the prefixes.
QVariant variantOf(const QString& text) {
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = text.at(1) == u'D';
            // The closing parenthesis stays in the buffer; the stream reads just the bytes the
            // value takes.
            QByteArray streamed = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&streamed, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (text == QLatin1String("@Invalid()"))
            return {};
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

// Gives a QStringList as long as no item starts with a single "@". The first that does turns the
// whole result into a QVariantList.
QVariant listVariant(const QStringList& items) {
    QStringList strings = items;
    for (QString& item : strings) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.startsWith(QLatin1String("@@"))) {
            item.remove(0, 1);
            continue;
        }
        QVariantList variants;
        // Starts over from the untouched `items`: the copy may have lost a doubled "@" already,
        // and variantOf() removes that itself.
        for (const QString& each : items)
            variants.append(variantOf(each));
        return variants;
    }
    return strings;
}

bool isIniSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One logical line of the file, found as QSettings finds it: a ';' outside quotes ends it
// (the rest of that line is a comment), a backslash takes the next character (a line
// break too) and a line break inside quotes belongs to the value.
struct IniLine {
    // A view into the text being decoded, valid only as long as that text lives.
    QByteArrayView text;
    qsizetype equals = -1;  // the first '=' outside quotes, within `text`
};

// Past the character a backslash at `at - 1` takes; a CRLF or LFCR pair counts as one.
qsizetype afterEscape(QByteArrayView data, qsizetype at) {
    if (at >= data.size())
        return at;
    const char escaped = data.at(at++);
    if (at < data.size() && ((escaped == '\n' && data.at(at) == '\r') || (escaped == '\r' && data.at(at) == '\n')))
        ++at;
    return at;
}

// Past the rest of a comment line and the blank lines after it.
qsizetype afterComment(QByteArrayView data, qsizetype at) {
    while (at < data.size() && data.at(at) != '\n' && data.at(at) != '\r')
        ++at;
    while (at < data.size() && isIniSpace(data.at(at)))
        ++at;
    return at;
}

// Returns the next line and moves `position` to where it ended. In a=1;note the first call stops
// at the ";" and gives a=1; the next call starts on that ";", skips the comment and goes on with
// the line below.
std::optional<IniLine> nextLine(QByteArrayView data, qsizetype& position) {
    qsizetype start = position;
    while (start < data.size() && isIniSpace(data.at(start)))
        ++start;
    qsizetype equals = -1;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < data.size()) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && equals < 0)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (!inQuotes) {
                // The line break is left in place; the next call skips it with the other white
                // space.
                --i;
                break;
            }
        } else if (c == '\\') {
            i = afterEscape(data, i);
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ";" as the first character makes the whole line a comment, so the line's start
            // moves past it and the search goes on from there.
            if (i == start + 1) {
                start = i = afterComment(data, i);
                equals = -1;
            } else if (!inQuotes) {
                // Steps back so that the next call finds the ";" first and treats the rest as a
                // comment.
                --i;
                break;
            }
        }
    }
    position = i;
    // White space and comments are skipped by now, so an empty line here means the end of the
    // data.
    if (i == start)
        return std::nullopt;
    // `equals` was counted from the start of the data and becomes an offset within the line.
    return IniLine{data.sliced(start, i - start), equals < 0 ? -1 : equals - start};
}

// What to put before the keys of a section, slash included. [General] holds the keys without a
// group, so a group really called that is written with a "%": [%General] gives "General/" and
// [net] gives "net/".
QString sectionPrefix(QByteArrayView header) {
    if (QLatin1String(header.data(), header.size()).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return {};
    if (QLatin1String(header.data(), header.size()).compare(QLatin1String("%general"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(header.sliced(1)) + u'/';
    return unescapedKey(header) + u'/';
}
}

namespace IniText {

QByteArray encode(const QSettings::SettingsMap& settings) {
    // Top-level keys first, then each group by name; keys by name within each.
    QMap<QString, QSettings::SettingsMap> sections;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // Only the first slash separates the section: "net/proxy/port" goes to section "net" as
        // "proxy/port", which is written as proxy\port.
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].insert(slash < 0 ? it.key() : it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        if (section.key().isEmpty()) {
            out += "[General]\n";
        } else {
            out += '[';
            // Marked with "%", or the group would read back as the keys without a group.
            if (section.key().compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                out += '%' + section.key().toLatin1();
            else
                appendEscapedKey(section.key(), out);
            out += "]\n";
        }
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
            appendEscapedKey(entry.key(), out);
            out += '=';
            appendValue(entry.value(), out);
            out += '\n';
        }
    }
    return out;
}

QSettings::SettingsMap decode(const QByteArray& text) {
    QSettings::SettingsMap settings;
    QString prefix;
    QByteArrayView data(text);
    // A UTF-8 byte order mark would otherwise become part of the first key or hide the first
    // header.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    qsizetype position = 0;
    while (const std::optional<IniLine> line = nextLine(data, position)) {
        if (line->text.startsWith('[')) {
            const qsizetype close = line->text.indexOf(']');
            // For [net] this takes the 3 bytes between the brackets; without a "]" it takes
            // everything after the "[".
            prefix = sectionPrefix(line->text.sliced(1, (close < 0 ? line->text.size() : close) - 1).trimmed());
            continue;
        }
        // A line without "=" outside quotes holds no setting and is dropped.
        if (line->equals < 0)
            continue;
        const QString key = prefix + unescapedKey(line->text.first(line->equals).trimmed());
        const ValueText value = unescapedValue(line->text.sliced(line->equals + 1));
        // A key that appears twice keeps its last value.
        settings.insert(key, value.isList ? listVariant(value.items) : variantOf(value.single));
    }
    return settings;
}

}
