#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <optional>

// The content lines of a calendar file as text: their ends (CRLF, LF or CR), continuation
// lines, names and values, read the way libical reads them.
namespace ContentLines {

// Whether the text is the word (written in upper case) in any case. Inline: every line of a
// file is judged by a few of these.
inline bool sameWord(QByteArrayView text, QByteArrayView word) {
    if (text.size() != word.size())
        return false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text.data()[at];
        if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != word.data()[at])
            return false;
    }
    return true;
}
// A content line's name: what stands before its parameters or value.
inline QByteArrayView nameOf(QByteArrayView line) {
    const char* end = line.data();
    const char* const last = line.data() + line.size();
    while (end != last && *end != ';' && *end != ':')
        ++end;
    return line.first(end - line.data());
}
// The text after a UTF-8 byte-order mark, which some exporters write.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes);

// Where the line starting at `at` ends and the next one begins.
struct LineEnd {
    qsizetype end;
    qsizetype next;
};
LineEnd lineEndAfter(QByteArrayView bytes, qsizetype at);

// The file's lines with continuation lines joined, as libical unfolds them; nothing when
// its components nest deeper than libical can free without running out of stack. libical
// reads every line named BEGIN or END as one, whatever its parameters.
std::optional<QList<QByteArray>> unfolded(const QByteArray& file);
// The date a DATE or DATE-TIME value begins with.
std::optional<QDate> leadingDate(QByteArrayView value);
// The line's value where libical surely reads the same one: nothing when a parameter holds a
// backslash (libical reads a colon after one as part of the parameter) or a quote anywhere
// but around a whole parameter value, and for a line without a value.
std::optional<QByteArrayView> plainValueOf(QByteArrayView line);
// Some exporters write a date with a stray UTC mark ("DTSTART:20261216Z"); libical drops such
// a property whole. It becomes the date it plainly is.
void dropStrayUtcMark(QByteArray& line);

// A line as written, continuation lines joined to the line they continue.
struct Line {
    QByteArray text;     // unfolded, without its line break
    QByteArray written;  // as in the file, line breaks included
    QByteArray name() const {
        qsizetype end = 0;
        while (end < text.size() && text.at(end) != ';' && text.at(end) != ':')
            ++end;
        return text.left(end).trimmed().toUpper();
    }
    QByteArray value() const {
        const qsizetype colon = text.indexOf(':');
        return colon < 0 ? QByteArray() : text.mid(colon + 1);
    }
};
// The file's lines as written; a byte-order mark stays in the first line as written, out of its text.
QList<Line> written(const QByteArray& bytes);
// The line with its parameters kept and its value replaced.
QByteArray withValue(const QByteArray& line, const QByteArray& value);
}
