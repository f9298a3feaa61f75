/*
 * Turns vCard bytes into contacts in stages: parse() joins folded lines, splits each into a
 * Property and gathers those of one card until its END:VCARD, when contact() maps them to fields.
 * Values stay raw bytes until a field needs them, because their encoding and character set stand
 * in the property's own parameters. valueText() decodes the bytes first, and components() splits
 * and unescapes the text afterwards. Lines that cannot be split and properties without a matching
 * field are passed over, so they do not cost the rest of the card.
 */
#include "platform/contacts/VCardReader.h"

#include "platform/contacts/ContactLabel.h"

#include <QHash>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace VCardReader {

namespace {

// One value of one parameter: TYPE=work,voice is stored as two entries named TYPE, so a name may
// repeat.
struct Parameter {
    QString name;   // upper case; a bare 2.1 type counts as TYPE
    QString value;
};

// One logical line in its parts. Only the head is decoded; rawValue has to go through valueText()
// before it can be used as text.
struct Property {
    QString group;  // "item1" of "item1.TEL", upper case
    QString name;   // upper case
    QList<Parameter> parameters;
    QByteArray rawValue;

    // Keeps the order of the line, so value(0, fallback) on the result picks the first occurrence.
    QStringList values(const QString& parameterName) const {
        QStringList found;
        for (const Parameter& parameter : parameters)
            if (parameter.name == parameterName)
                found.append(parameter.value);
        return found;
    }
    // The parameter name must be given in upper case, as it is stored; the value matches in any
    // case.
    bool has(const QString& parameterName, const QString& value) const {
        return values(parameterName).contains(value, Qt::CaseInsensitive);
    }
};

// Looks only at the text before the first colon, so a value that merely mentions the encoding does
// not count.
bool isQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Undoes folding (a line break followed by a space or tab) and quoted-printable soft line
// breaks; both work on bytes, since folds may fall inside a multi-byte character.
QList<QByteArray> logicalLines(const QByteArray& data) {
    QList<QByteArray> lines;
    for (QByteArray line : data.split('\n')) {
        // Splitting at the line feed leaves the carriage return of CRLF files, which would hide a
        // trailing '=' from the test below.
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the one marking character is dropped; further blanks belong to the value. The first
        // line has nothing to continue and is taken as it is.
        if (!lines.isEmpty() && (line.startsWith(' ') || line.startsWith('\t'))) {
            lines.last() += line.mid(1);
        } else if (!lines.isEmpty() && lines.last().endsWith('=') && isQuotedPrintable(lines.last())) {
            // A final '=' is a soft break under quoted-printable only; elsewhere, as in base64
            // padding, it belongs to the value. An empty line also lands here and so ends the run.
            lines.last().chop(1);
            lines.last() += line;
        } else if (!line.trimmed().isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

// Splits at separators outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator) {
    // Starting with one empty piece keeps the result from ever being empty, so callers take the
    // first or last piece unchecked. The quotes stay in the pieces.
    QList<QByteArray> pieces{QByteArray()};
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted)
            pieces.append(QByteArray());
        else
            pieces.last().append(c);
    }
    return pieces;
}

// Parameter values may carry ^n, ^^ and ^' for a line break, a caret and a double quote.
QString parameterValue(const QByteArray& raw) {
    QString value;
    const QString text = QString::fromUtf8(raw);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Past the end this is a null character, which matches no escape, so a final caret is
        // kept.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (text.at(i) == u'^' && (next == u'n' || next == u'^' || next == u'\'')) {
            value.append(next == u'n' ? u'\n' : next == u'\'' ? u'"' : u'^');
            // The second character is used up and cannot start another escape: ^^n gives a caret
            // and an n, not a line break.
            ++i;
        } else {
            value.append(text.at(i));
        }
    }
    return value;
}

// Flattens the pieces after the property name into name and value pairs. Enclosing quotes go
// before the split at commas, and caret escapes are decoded after it, so an escaped quote is not
// mistaken for an enclosing one.
QList<Parameter> parameters(const QList<QByteArray>& pieces) {
    QList<Parameter> parsed;
    for (const QByteArray& piece : pieces) {
        const qsizetype equals = piece.indexOf('=');
        const QString name = equals < 0 ? u"TYPE"_s : QString::fromUtf8(piece.left(equals)).trimmed().toUpper();
        QByteArray values = (equals < 0 ? piece : piece.mid(equals + 1)).trimmed();
        if (values.size() >= 2 && values.startsWith('"') && values.endsWith('"'))
            values = values.mid(1, values.size() - 2); // TYPE="work,voice" lists two types
        for (const QByteArray& value : values.split(','))
            parsed.append({name, parameterValue(value.trimmed())});
    }
    return parsed;
}

// Whether the head so far ends inside an unquoted LABEL parameter value.
bool inUnquotedLabel(const QByteArray& head) {
    // Only the last piece matters, since a ';' outside quotes ends a LABEL. A value that opens
    // with a quote is left to the quote tracking in headEnd().
    const QByteArray last = splitOutsideQuotes(head, ';').last().trimmed().toUpper();
    return last.startsWith("LABEL=") && !last.mid(6).startsWith('"');
}

// Where the head ends: the first ':' outside double quotes. Exporters write a LABEL
// parameter's colons unquoted ("LABEL=…^nGERMANY: BHG01:…:;;Street;City;;Code;Country"):
// within one, a ':' ends the head only where the text up to the next ':' holds the ';' of
// a structured value, or no ':' follows.
qsizetype headEnd(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        if (line.at(i) != ':' || quoted)
            continue;
        if (!inUnquotedLabel(line.left(i)))
            return i;
        // In "ADR;LABEL=A: B:;;Street" the first colon is followed by " B" without a ';', so the
        // search goes on; the second has no colon after it and ends the head.
        const qsizetype next = line.indexOf(':', i + 1);
        if (next < 0 || line.mid(i + 1, next - i - 1).contains(';'))
            return i;
    }
    return -1;
}

// Gives nothing for a line whose head never ends, which parse() then skips.
std::optional<Property> property(const QByteArray& line) {
    const qsizetype colon = headEnd(line);
    if (colon < 0)
        return std::nullopt;
    const QByteArray headText = line.left(colon);
    QList<QByteArray> head = splitOutsideQuotes(headText, ';');
    Property parsed;
    const QString fullName = QString::fromUtf8(head.takeFirst()).trimmed().toUpper();
    // "ITEM1.TEL" gives the group ITEM1 and the name TEL. Without a dot the index is -1, so mid(0)
    // keeps the whole name.
    const qsizetype dot = fullName.lastIndexOf(u'.');
    parsed.group = dot < 0 ? QString() : fullName.left(dot);
    parsed.name = fullName.mid(dot + 1);
    parsed.parameters = parameters(head);
    parsed.rawValue = line.mid(colon + 1);
    return parsed;
}

// Works on bytes because one character may take several escapes: =C3=A9 becomes two bytes that
// form a single é in UTF-8. A '=' whose next two characters do not parse as a hexadecimal number
// is copied unchanged.
QByteArray decodeQuotedPrintable(const QByteArray& encoded) {
    QByteArray decoded;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        bool ok = false;
        const int byte = i + 2 < encoded.size() && encoded.at(i) == '=' ? encoded.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            decoded.append(char(byte));
            i += 2;
        } else {
            decoded.append(encoded.at(i));
        }
    }
    return decoded;
}

// The value as text, before escapes are undone. Bytes that are not valid in the declared
// character set are read as Latin-1, which older phones wrote without saying so.
QString valueText(const Property& property) {
    const bool quotedPrintable = property.has(u"ENCODING"_s, u"QUOTED-PRINTABLE"_s);
    const QByteArray bytes = quotedPrintable ? decodeQuotedPrintable(property.rawValue) : property.rawValue;
    const QString charset = property.values(u"CHARSET"_s).value(0, u"UTF-8"_s);
    QStringDecoder decoder(charset.toLatin1().constData());
    // A character set name that Qt does not know gives an invalid decoder; UTF-8 stands in for it.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // Storing the result as a QString is what runs the decoding. With auto it would still be
    // pending when hasError() is asked.
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

// Splits a structured value at unescaped separators and undoes \n, \, \; and \\.
QStringList components(const QString& value, QChar separator) {
    // The backslash is tested before the separator, so "Berg\;Co;Anna" split at ';' gives
    // "Berg;Co" and "Anna". A lone backslash at the end is kept, and there is at least one part
    // even for an empty value.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar escaped = value.at(++i);
            parts.last().append(escaped == u'n' || escaped == u'N' ? QChar(u'\n') : escaped);
        } else if (c == separator) {
            parts.append(QString());
        } else {
            parts.last().append(c);
        }
    }
    return parts;
}

// A single text value with its escapes undone.
QString text(const Property& property) {
    // A null character as separator does not occur in ordinary text, so commas and semicolons stay
    // and the first part is the whole value.
    return components(valueText(property), QChar()).first().trimmed();
}

// Empty or non-numeric text gives nothing too, which is how a missing day stays unset.
std::optional<int> inRange(const QString& digits, int low, int high) {
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= low && number <= high ? std::optional<int>(number) : std::nullopt;
}

// "1980-03-22", "19800322", "--0322", "--03-22", "1980" and these with a time after "T".
std::optional<Birthday> birthday(const Property& property) {
    if (property.has(u"VALUE"_s, u"text"_s))
        return std::nullopt;
    // Without the time and the dashes both notations read alike: 1980-03-22 becomes 19800322, and
    // --03-22 becomes 0322.
    QString value = text(property).section(u'T', 0, 0).remove(u'-');
    // Reads the text again, because value has lost its leading dashes by now.
    const bool withoutYear = text(property).startsWith(u"--"_s);
    Birthday parsed;
    if (!withoutYear) {
        parsed.year = inRange(value.left(4), 0, 9999);
        if (!parsed.year)
            return std::nullopt;
        value = value.mid(4);
    }
    // A bare year is complete at this point. Month and day are checked separately, so one out of
    // range is left unset without discarding the other.
    if (!value.isEmpty()) {
        parsed.month = inRange(value.left(2), 1, 12);
        parsed.day = inRange(value.mid(2, 2), 1, 31);
    }
    const QString omittedYear = property.values(u"X-APPLE-OMIT-YEAR"_s).value(0);
    // The parameter names a year that only fills the place: 1604-03-22 with the parameter 1604
    // keeps month and day alone. The empty test matters because toInt() of an empty string is 0,
    // which would equal the year 0.
    if (parsed.year && !omittedYear.isEmpty() && omittedYear.toInt() == *parsed.year)
        parsed.year.reset();
    return parsed;
}

PostalAddress postalAddress(const Property& property) {
    const QStringList parts = components(valueText(property), u';');
    auto part = [&](int index) { return parts.value(index).trimmed(); };
    QStringList streetLines;
    // Puts the street first, then the extended address and the post office box: "Box;Flat;Street"
    // gives the lines Street, Flat, Box. Empty or missing components leave no blank line.
    for (int index : {2, 1, 0})
        if (!part(index).isEmpty())
            streetLines.append(part(index));
    return {streetLines.join(u'\n'), part(3), part(4), part(5), part(6)};
}

// Reduces "tel:123;ext=4" to 123; a value without the scheme is returned whole, semicolons
// included.
QString phoneNumber(const Property& property) {
    const QString value = text(property);
    if (!value.startsWith(u"tel:"_s, Qt::CaseInsensitive))
        return value;
    return value.mid(4).section(u';', 0, 0); // a tel: URI's parameters are no digits to dial
}

// A label written for the property's group wins over its TYPE values.
std::optional<QString> label(const Property& property, const QHash<QString, QString>& groupLabels) {
    if (!property.group.isEmpty() && groupLabels.contains(property.group))
        return groupLabels.value(property.group);
    return ContactLabel::fromTypes(property.values(u"TYPE"_s));
}

Contact contact(const QList<Property>& properties) {
    // Labels are collected in a pass of their own, since the X-ABLABEL line may come after the
    // property it names.
    QHash<QString, QString> groupLabels;
    for (const Property& property : properties)
        if (property.name == u"X-ABLABEL"_s && !property.group.isEmpty())
            groupLabels.insert(property.group, text(property));

    Contact card;
    QString formattedName;
    for (const Property& property : properties) {
        const QString& name = property.name;
        if (name == u"N"_s) {
            const QStringList parts = components(valueText(property), u';');
            card.familyName = parts.value(0).trimmed();
            card.givenName = parts.value(1).trimmed();
            card.middleName = parts.value(2).trimmed();
        } else if (name == u"FN"_s) {
            formattedName = text(property);
        } else if (name == u"NICKNAME"_s && card.nickname.isEmpty()) {
            // The value is a comma-separated list, of which the first name is kept. The first
            // property that yields a name wins, whereas a later N or FN replaces an earlier one.
            card.nickname = components(valueText(property), u',').first().trimmed();
        } else if (name == u"ORG"_s && card.organizationName.isEmpty()) {
            card.organizationName = components(valueText(property), u';').first().trimmed();
        } else if (name == u"TEL"_s) {
            card.phoneNumbers.append({label(property, groupLabels), phoneNumber(property)});
        } else if (name == u"EMAIL"_s) {
            card.emailAddresses.append({label(property, groupLabels), text(property)});
        } else if (name == u"ADR"_s) {
            card.postalAddresses.append({label(property, groupLabels), postalAddress(property)});
        } else if (name == u"BDAY"_s && !card.birthday) {
            // An unreadable birthday leaves the field unset, so a later BDAY can still fill it.
            card.birthday = birthday(property);
        }
    }
    // A card with a formatted name only: its last word taken as the family name.
    if (card.givenName.isEmpty() && card.familyName.isEmpty() && formattedName != card.organizationName) {
        // "Anna Maria Berg" gives Anna Maria and Berg; a single word becomes the given name. A
        // formatted name equal to the organisation is excluded above, so a company is not split
        // into a person.
        const qsizetype space = formattedName.lastIndexOf(u' ');
        card.givenName = space < 0 ? formattedName : formattedName.left(space);
        card.familyName = space < 0 ? QString() : formattedName.mid(space + 1);
    }
    return card;
}

}

// Collects properties at depth 1 only, so the lines of a card nested inside another do not mix
// with the outer card's. A card is appended when its own END brings the depth back to 0; an END
// without a BEGIN is ignored.
QList<Contact> parse(const QByteArray& data) {
    QList<Contact> contacts;
    QList<Property> properties;
    int depth = 0;
    for (const QByteArray& line : logicalLines(data)) {
        const std::optional<Property> parsed = property(line);
        if (!parsed)
            continue;
        const QString value = QString::fromUtf8(parsed->rawValue).trimmed().toUpper();
        if (parsed->name == u"BEGIN"_s && value == u"VCARD"_s) {
            if (depth++ == 0)
                properties.clear();
        } else if (parsed->name == u"END"_s && value == u"VCARD"_s && depth > 0) {
            if (--depth == 0)
                contacts.append(contact(properties));
        } else if (depth == 1) {
            properties.append(*parsed);
        }
    }
    return contacts;
}

}
