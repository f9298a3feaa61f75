/*
 * Splits the bytes of a calendar file into content lines in two ways. One joins folded lines into
 * plain text and refuses a file nested too deep; the other keeps each line's original bytes beside
 * its text, so that an edited file can keep its untouched lines as they were. Both use the same
 * line-end finder. The remaining functions work on one unfolded line: they find the value behind
 * quoted parameters, replace it, or turn a date with a stray UTC mark into a plain one. Returned
 * views point into the caller's bytes and last no longer than those.
 */
#include "platform/calendar/ContentLines.h"

#include "platform/calendar/IcsFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <algorithm>
#include <cstring>
#include <optional>

using namespace ContentLines;

namespace {

// Names are compared whole and in any case: `dtstart` counts, DTSTAMP does not.
bool holdsTimes(QByteArrayView name) {
    static constexpr QByteArrayView words[] = {"DTSTART", "DTEND", "DUE", "RECURRENCE-ID", "EXDATE", "RDATE"};
    for (const QByteArrayView word : words)
        if (sameWord(name, word))
            return true;
    return false;
}

// Eight digits and a Z, such as 20261216Z. A UTC time such as 20261216T090000Z is longer and never
// matches.
bool isMarkedDate(QByteArrayView value) {
    return value.size() == 9 && (value.back() == 'Z' || value.back() == 'z') &&
           std::all_of(value.begin(), value.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

}

namespace ContentLines {

QByteArrayView withoutByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

// The search for a CR stops at the next LF, so files without CRs are not scanned to their end for
// every line. "A\r\nB" from 0 gives {1, 3}, "A\rB" gives {1, 2}; a last line without a break has
// the size of the bytes for both.
LineEnd lineEndAfter(QByteArrayView bytes, qsizetype at) {
    const char* begin = bytes.data() + at;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', size_t(bytes.size() - at)));
    const qsizetype feedAt = feed ? feed - bytes.data() : bytes.size();
    const auto* carriage = static_cast<const char*>(std::memchr(begin, '\r', size_t(feedAt - at)));
    if (!carriage)
        return {feedAt, std::min(feedAt + 1, bytes.size())};
    const qsizetype end = carriage - bytes.data();
    return {end, end + 1 < bytes.size() && bytes.at(end + 1) == '\n' ? end + 2 : end + 1};
}

std::optional<QList<QByteArray>> unfolded(const QByteArray& file) {
    const QByteArrayView bytes = withoutByteOrderMark(file);
    QList<QByteArray> lines;
    int depth = 0;
    // Carries the depth from line to line, so it must see each complete line once and in order. A
    // stray END leaves the depth at 0 and cannot make up for later BEGINs.
    const auto nestsTooDeep = [&depth](const QByteArray& line) {
        const QByteArrayView name = nameOf(line);
        if (sameWord(name, "BEGIN"))
            return ++depth > IcsFile::deepestNesting;
        if (sameWord(name, "END"))
            depth = std::max(0, depth - 1);
        return false;
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const LineEnd lineEnd = lineEndAfter(bytes, at);
        const QByteArrayView text = bytes.sliced(at, lineEnd.end - at);
        if (!lines.isEmpty() && (text.startsWith(' ') || text.startsWith('\t'))) {
            // Only the one folding character goes; further blanks belong to the text.
            lines.last().append(text.sliced(1));
        } else if (!text.isEmpty()) {
            // The previous line is judged only now that no continuation can follow: "BEG"
            // continued by " IN:VEVENT" is a BEGIN too.
            if (!lines.isEmpty() && nestsTooDeep(lines.last()))
                return std::nullopt;
            lines.append(text.toByteArray());
        }
        at = lineEnd.next;
    }
    // No later line triggers the check of the last one.
    if (!lines.isEmpty() && nestsTooDeep(lines.last()))
        return std::nullopt;
    return lines;
}

// 20261216T090000 gives 16 December 2026; 20260230 has its eight digits but is no day and gives
// nothing.
std::optional<QDate> leadingDate(QByteArrayView value) {
    if (value.size() < 8 || !std::all_of(value.begin(), value.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype length) {
        int n = 0;
        for (const char digit : value.sliced(at, length))
            n = n * 10 + (digit - '0');
        return n;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QByteArrayView> plainValueOf(QByteArrayView line) {
    bool quoted = false;
    // The scan starts at a semicolon or colon, never at a quote, so `at - 1` below stays inside
    // the line.
    for (qsizetype at = nameOf(line).size(); at < line.size(); ++at) {
        const char c = line.at(at);
        if (c == '\\')
            return std::nullopt;
        if (c == '"') {
            const char before = line.at(at - 1);
            const char after = at + 1 < line.size() ? line.at(at + 1) : '\0';
            if (quoted ? after != ':' && after != ';' && after != ',' : before != '=' && before != ',')
                return std::nullopt;
            quoted = !quoted;
        } else if (c == ':' && !quoted) {
            return line.sliced(at + 1);
        }
    }
    return std::nullopt;
}

void dropStrayUtcMark(QByteArray& line) {
    // Cheap tests first: the lines of a file pass here one by one.
    if (!line.endsWith('Z') && !line.endsWith('z'))
        return;
    const QByteArrayView name = nameOf(line);
    if (!holdsTimes(name))
        return;
    const std::optional<QByteArrayView> value = plainValueOf(line);
    if (!value || !isMarkedDate(value->first(std::min<qsizetype>(9, value->size()))))
        return;
    // VALUE=DATE speaks for the whole list, so one entry of another form leaves the line as it is.
    const QList<QByteArray> dates = value->toByteArray().split(',');
    if (!std::all_of(dates.begin(), dates.end(), [](const QByteArray& date) { return isMarkedDate(date); }))
        return;
    // The value is a view into `line`, so the pointer distance gives the colon's place. `line`
    // must not change before this.
    const QByteArray parameters = line.mid(name.size(), value->data() - line.constData() - 1 - name.size());
    if (parameters.toUpper().contains(";VALUE="))
        return;
    QByteArrayList plain;
    for (const QByteArray& date : dates)
        plain.append(date.first(8));
    // EXDATE;X-A=1:20261216Z,20261217Z becomes EXDATE;VALUE=DATE;X-A=1:20261216,20261217.
    line = name.toByteArray() + ";VALUE=DATE" + parameters + ':' + plain.join(',');
}

// A byte-order mark stays in the first line as written, out of its text.
QList<Line> written(const QByteArray& bytes) {
    QList<Line> lines;
    const qsizetype textStart = bytes.size() - withoutByteOrderMark(bytes).size();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const LineEnd lineEnd = lineEndAfter(bytes, at);
        const QByteArray written = bytes.mid(at, lineEnd.next - at);
        const qsizetype from = at == 0 ? textStart : at;
        const QByteArray text = bytes.mid(from, std::max<qsizetype>(0, lineEnd.end - from));
        const bool continues = !lines.isEmpty() && (written.startsWith(' ') || written.startsWith('\t'));
        if (continues) {
            lines.last().text += text.mid(1);
            lines.last().written += written;
        } else {
            // Empty lines get an entry too, so all `written` parts joined give the file back byte
            // for byte.
            lines.append({text, written});
        }
        at = lineEnd.next;
    }
    return lines;
}

// Colons within quotes are passed over, and a line without a value gets a colon first.
QByteArray withValue(const QByteArray& line, const QByteArray& value) {
    bool quoted = false;
    for (qsizetype at = nameOf(line).size(); at < line.size(); ++at) {
        if (line.at(at) == '"')
            quoted = !quoted;
        else if (line.at(at) == ':' && !quoted)
            return line.left(at + 1) + value;
    }
    return line + ':' + value;
}

}
