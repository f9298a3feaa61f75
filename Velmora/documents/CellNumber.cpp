#include "documents/CellNumber.h"

#include <QVarLengthArray>
#include <algorithm>
#include <utility>
#include <charconv>

namespace {
using Evidence = CellNumber::Evidence;
using Chars = QVarLengthArray<char, 48>;

bool isCurrencyOrSpace(QChar c) {
    return c.isSpace() || c.category() == QChar::Symbol_Currency;
}

// The kept characters of a cell: digits, ',', '.' and '-', and whether the number stands
// in parentheses. Nothing when the digits are broken by a letter, a slash or a colon.
struct Walk {
    Chars kept;
    bool parenthesised = false;
    bool valid = true;
    bool hasDigit = false;
};

Walk walk(QStringView cell) {
    Walk result;
    bool brokenSinceDigit = false;
    QChar firstSignificant;
    QChar lastSignificant;
    for (const QChar c : cell) {
        const char16_t unit = c.unicode();
        if (unit >= u'0' && unit <= u'9') {
            if (brokenSinceDigit)
                return {{}, false, false, false};
            result.kept.append(char(unit));
            result.hasDigit = true;
        } else if (unit == u',' || unit == u'.' || unit == u'-') {
            result.kept.append(char(unit));
        } else if (unit == 0x2212) {
            result.kept.append('-');
        } else if (unit < 0x80 ? (unit == u'/' || unit == u':' || ((unit | 0x20) >= u'a' && (unit | 0x20) <= u'z'))
                               : c.isLetter()) {
            brokenSinceDigit = result.hasDigit;
        } else if (unit >= 0x80 && c.isNumber()) {
            const int digit = c.digitValue();
            if (digit < 0 || brokenSinceDigit)
                return {{}, false, false, false};
            result.kept.append(char('0' + digit));
            result.hasDigit = true;
        }
        if (!(unit == u' ' || unit == u'\t' || unit == u'$' || (unit >= 0x80 && isCurrencyOrSpace(c)))) {
            if (firstSignificant.isNull())
                firstSignificant = c;
            lastSignificant = c;
        }
    }
    result.parenthesised = firstSignificant == u'(' && lastSignificant == u')';
    return result;
}

std::optional<double> decimalOf(const Chars& digits) {
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The digits with `decimal` as the one decimal separator and `group` dropped; nothing when
// the decimal separator stands more than once.
std::optional<double> readWith(const Chars& body, char decimal, char group) {
    Chars digits;
    digits.append('0');
    bool decimalSeen = false;
    for (const char c : body) {
        if (c == group)
            continue;
        if (c == decimal) {
            if (decimalSeen)
                return std::nullopt;
            decimalSeen = true;
            digits.append('.');
        } else {
            digits.append(c);
        }
    }
    return decimalOf(digits);
}

// One to three digits, the first not 0, then groups of `separator` and three digits.
bool isGrouped(const Chars& body, char separator) {
    qsizetype lead = 0;
    while (lead < body.size() && body[lead] != separator)
        ++lead;
    if (lead < 1 || lead > 3 || body[0] == '0' || lead == body.size())
        return false;
    for (qsizetype at = lead; at < body.size(); at += 4) {
        if (body[at] != separator || at + 3 >= body.size())
            return false;
        for (qsizetype digit = at + 1; digit <= at + 3; ++digit) {
            if (body[digit] == separator)
                return false;
        }
    }
    return true;
}

qsizetype countOf(const Chars& body, char c) {
    return std::count(body.begin(), body.end(), c);
}

qsizetype lastIndexOf(const Chars& body, char c) {
    for (qsizetype index = body.size() - 1; index >= 0; --index) {
        if (body[index] == c)
            return index;
    }
    return -1;
}

// The sign taken off: a leading minus, or a trailing one of accounting; a minus anywhere
// else (2024-01-05) makes no number.
std::optional<std::pair<Chars, bool>> withoutSign(const Chars& kept) {
    Chars body = kept;
    bool negative = false;
    if (!body.isEmpty() && body.front() == '-') {
        negative = true;
        body.remove(0);
    } else if (!body.isEmpty() && body.back() == '-') {
        negative = true;
        body.removeLast();
    }
    if (countOf(body, '-') > 0)
        return std::nullopt;
    return std::pair{body, negative};
}

void readBody(CellNumber& cell, const Chars& body) {
    const qsizetype commas = countOf(body, ',');
    const qsizetype dots = countOf(body, '.');
    if (commas > 0 && dots > 0) {
        const bool german = lastIndexOf(body, '.') < lastIndexOf(body, ',');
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
    const Evidence decimalHere = commas > 0 ? Evidence::decimalComma : Evidence::decimalPoint;
    const Evidence decimalThere = commas > 0 ? Evidence::decimalPoint : Evidence::decimalComma;
    if (isGrouped(body, separator)) {
        cell.value = readWith(body, other, separator);
        if (commas + dots == 1) {
            cell.asDecimal = readWith(body, separator, other);
            cell.ambiguousSeparator = QLatin1Char(separator);
        } else {
            cell.evidence = decimalThere;
        }
        return;
    }
    cell.value = readWith(body, separator, other);
    if (cell.value)
        cell.evidence = decimalHere;
}
}

CellNumber CellNumber::read(QStringView text) {
    CellNumber cell;
    const Walk walked = walk(text);
    if (!walked.valid || !walked.hasDigit)
        return cell;
    const auto body = withoutSign(walked.kept);
    if (!body)
        return cell;
    readBody(cell, body->first);
    const bool negative = body->second || walked.parenthesised;
    if (negative) {
        if (cell.value)
            cell.value = -*cell.value;
        if (cell.asDecimal)
            cell.asDecimal = -*cell.asDecimal;
    }
    return cell;
}
