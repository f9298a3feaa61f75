/*
 * Reads a single cell as a number and records which decimal separator its notation shows.
 * Scientific notation is tried first; any other cell is reduced to its digits, separators and
 * minus signs in a fixed buffer, loses its sign, and is then judged by the number and position of
 * its commas and dots. A cell such as "1.234" fits two notations, so it keeps both readings for
 * the caller to choose from with the help of the rest of the column. The sign is applied last, to
 * both readings alike.
 */
#include "documents/CellNumber.h"

#include <algorithm>
#include <charconv>

namespace {
using Evidence = CellNumber::Evidence;

// The digits, ',', '.' and '-' of a cell, in order. A cell with more of them than any
// number has is no number.
struct Kept {
    static constexpr int capacity = 64;
    char chars[capacity];
    int size = 0;
    bool parenthesised = false;
    bool hasDigit = false;

    // False when the buffer is full; walk then gives up the whole cell rather than read a number
    // cut short.
    bool append(char c) {
        if (size == capacity)
            return false;
        chars[size++] = c;
        return true;
    }
};

bool isLetterSlashOrColon(char16_t unit, QChar c) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so one range covers both
    // cases.
    if (unit < 0x80)
        return unit == u'/' || unit == u':' || ((unit | 0x20) >= u'a' && (unit | 0x20) <= u'z');
    return c.isLetter();
}

// Spaces and currency signs around a number in parentheses: "(12,50 €)", "$(3.00)".
bool isPadding(QChar c) {
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t' || c == u'$';
    return c.isSpace() || c.category() == QChar::Symbol_Currency;
}

// Padding is skipped from both ends, so "$(3.00)" and "(12,50) €" count as well. An empty cell or
// one of padding alone leaves first at or past last and is not parenthesised.
bool isParenthesised(QStringView cell) {
    qsizetype first = 0;
    qsizetype last = cell.size() - 1;
    while (first <= last && isPadding(cell.at(first)))
        ++first;
    while (last > first && isPadding(cell.at(last)))
        --last;
    return first < last && cell.at(first) == u'(' && cell.at(last) == u')';
}

// Nothing when the digits are broken by a letter, a slash or a colon.
std::optional<Kept> walk(QStringView cell) {
    Kept kept;
    bool brokenSinceDigit = false;
    for (const QChar c : cell) {
        const char16_t unit = c.unicode();
        bool ok = true;
        if (unit >= u'0' && unit <= u'9') {
            // Letters may stand before the first digit or after the last, as in "EUR 12,50" or "12
            // kg"; only a digit that follows such a break, as in "12a3", refuses the cell.
            if (brokenSinceDigit)
                return std::nullopt;
            ok = kept.append(char(unit));
            kept.hasDigit = true;
        } else if (unit == u',' || unit == u'.' || unit == u'-') {
            ok = kept.append(char(unit));
        } else if (unit == 0x2212) {
            ok = kept.append('-');
        } else if (isLetterSlashOrColon(unit, c)) {
            // A letter, slash or colon ahead of the first digit leaves this false. Once true it
            // stays true, as hasDigit is never reset.
            brokenSinceDigit = kept.hasDigit;
        } else if (unit >= 0x80 && c.isNumber()) {
            const int digit = c.digitValue();
            // Digits of other scripts are stored as ASCII ones. A number character without a digit
            // value, such as "½", makes the cell unreadable. Characters that fit no branch, such
            // as spaces and currency signs, are dropped: "1 234,50 €" leaves "1234,50".
            if (digit < 0 || brokenSinceDigit)
                return std::nullopt;
            ok = kept.append(char('0' + digit));
            kept.hasDigit = true;
        }
        if (!ok)
            return std::nullopt;
    }
    kept.parenthesised = kept.hasDigit && isParenthesised(cell);
    return kept;
}

// A view into the buffer of a Kept, which must outlive it. Moving its ends drops a sign without
// copying.
struct Body {
    const char* begin;
    const char* end;

    qsizetype count(char c) const { return std::count(begin, end, c); }
    qsizetype lastIndexOf(char c) const {
        for (const char* at = end; at != begin; --at) {
            if (at[-1] == c)
                return at - 1 - begin;
        }
        return -1;
    }
};

// The digits with `decimal` as the one decimal separator and `group` dropped; nothing when
// the decimal separator stands more than once.
std::optional<double> readWith(Body body, char decimal, char group) {
    // Room for a full Kept and the zero put in front, which gives ",50" a digit before its
    // separator and changes no value.
    char digits[Kept::capacity + 1];
    int size = 0;
    digits[size++] = '0';
    bool decimalSeen = false;
    for (const char* at = body.begin; at != body.end; ++at) {
        if (*at == group)
            continue;
        if (*at == decimal) {
            if (decimalSeen)
                return std::nullopt;
            decimalSeen = true;
            // std::from_chars knows only the point, whatever the locale: "1.234,56" read with a
            // decimal comma becomes "01234.56".
            digits[size++] = '.';
        } else {
            digits[size++] = *at;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + size, value);
    // The whole text must be consumed; a number followed by something unreadable is no number.
    if (error != std::errc() || end != digits + size)
        return std::nullopt;
    return value;
}

// One to three digits, the first not 0, then groups of `separator` and three digits.
bool isGrouped(Body body, char separator) {
    const qsizetype size = body.end - body.begin;
    qsizetype lead = 0;
    while (lead < size && body.begin[lead] != separator)
        ++lead;
    // "0,123" and "1234,567" are not grouped and so go on to be read as decimals, as does a body
    // where the separator does not occur.
    if (lead < 1 || lead > 3 || body.begin[0] == '0' || lead == size)
        return false;
    // Each step covers a separator and its three digits. In "1,234,567" the separators at 1 and 5
    // both have three digits after them and the walk ends exactly at the size, 9; "12,50" fails
    // because only two digits follow.
    for (qsizetype at = lead; at < size; at += 4) {
        if (body.begin[at] != separator || at + 3 >= size)
            return false;
        for (qsizetype digit = at + 1; digit <= at + 3; ++digit) {
            if (body.begin[digit] == separator)
                return false;
        }
    }
    return true;
}

void readBody(CellNumber& cell, Body body) {
    const qsizetype commas = body.count(',');
    const qsizetype dots = body.count('.');
    if (commas > 0 && dots > 0) {
        // With both separators present the later one is the decimal one: "1.234,56" is German,
        // "1,234.56" is not.
        const bool german = body.lastIndexOf('.') < body.lastIndexOf(',');
        cell.value = german ? readWith(body, ',', '.') : readWith(body, '.', ',');
        cell.evidence = german ? Evidence::decimalComma : Evidence::decimalPoint;
        return;
    }
    if (commas == 0 && dots == 0) {
        cell.value = readWith(body, '.', ',');
        return;
    }
    const char separator = commas > 0 ? ',' : '.';
    const char other = commas > 0 ? '.' : ',';
    if (isGrouped(body, separator)) {
        cell.value = readWith(body, other, separator);
        // One group alone leaves the notation open: "1.234" gets the value 1234, the other reading
        // 1.234 and no evidence. Two groups or more, as in "1,234,567", can only be thousands, so
        // the decimal separator must be the other character.
        if (commas + dots == 1) {
            cell.asDecimal = readWith(body, separator, other);
            cell.ambiguousSeparator = QLatin1Char(separator);
        } else {
            cell.evidence = commas > 0 ? Evidence::decimalPoint : Evidence::decimalComma;
        }
        return;
    }
    cell.value = readWith(body, separator, other);
    // "1,2,3" has no reading, so it must not count as evidence for the column's notation either.
    if (cell.value)
        cell.evidence = commas > 0 ? Evidence::decimalComma : Evidence::decimalPoint;
}

// "2.26e-4", "-1,5E+03": a mantissa with one decimal separator or none, then an exponent
// of up to three digits. Nothing for any other cell.
std::optional<CellNumber> scientific(QStringView text) {
    text = text.trimmed();
    // A missing letter gives -1, so the maximum picks the one that is there. Where both occur, the
    // one not picked ends the reading in the loop below.
    const qsizetype e = std::max(text.indexOf(u'e'), text.indexOf(u'E'));
    if (e < 1 || e > 40 || e + 1 >= text.size())
        return std::nullopt;
    char chars[48];
    int size = 0;
    int digits = 0;
    int separators = 0;
    int exponentDigits = 0;
    Evidence evidence = Evidence::none;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        // A sign belongs at the very start or directly after the exponent letter, nowhere else.
        const bool signPlace = at == 0 || at == e + 1;
        if (c >= u'0' && c <= u'9') {
            chars[size++] = char(c);
            (at < e ? digits : exponentDigits) += 1;
        } else if ((c == u'-' || c == 0x2212) && signPlace) {
            chars[size++] = '-';
        } else if (c == u'+' && signPlace) {
            // std::from_chars takes no plus at the start of a number, and in the exponent the plus
            // can be left out: "-1,5E+03" becomes "-1.5e03", so -1500 with a decimal comma as
            // evidence.
            continue;
        } else if ((c == u'.' || c == u',') && at < e && at > 0 && separators == 0) {
            chars[size++] = '.';
            ++separators;
            evidence = c == u'.' ? Evidence::decimalPoint : Evidence::decimalComma;
        } else if (at == e) {
            chars[size++] = 'e';
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || exponentDigits == 0 || exponentDigits > 3)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(chars, chars + size, value);
    if (error != std::errc() || end != chars + size)
        return std::nullopt;
    CellNumber cell;
    cell.value = value;
    cell.evidence = evidence;
    return cell;
}
}

CellNumber CellNumber::read(QStringView text) {
    // This has to come before walk, which refuses "2.26e-4" for the letter between its digits.
    if (const std::optional<CellNumber> written = scientific(text))
        return *written;
    CellNumber cell;
    const std::optional<Kept> kept = walk(text);
    if (!kept || !kept->hasDigit)
        return cell;
    // A leading minus, or a trailing one of accounting; a minus anywhere else (2024-01-05)
    // makes no number.
    Body body{kept->chars, kept->chars + kept->size};
    bool negative = kept->parenthesised;
    if (*body.begin == '-') {
        negative = true;
        ++body.begin;
    } else if (body.end[-1] == '-') {
        negative = true;
        --body.end;
    }
    // Only one minus was taken off, so "-5-" still holds one here and is refused.
    if (body.count('-') > 0)
        return cell;
    readBody(cell, body);
    // Both readings change sign: "-1,234" is -1234 or, with a decimal comma, -1.234. Parentheses
    // around a minus, "(-5)", negate only once.
    if (negative) {
        if (cell.value)
            cell.value = -*cell.value;
        if (cell.asDecimal)
            cell.asDecimal = -*cell.asDecimal;
    }
    return cell;
}
