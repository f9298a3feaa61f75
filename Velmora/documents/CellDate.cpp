/*
 * Reads table cells as whole numbers of seconds, so that sorting dates or times becomes comparing
 * integers. A cell is matched against one anchored pattern after another, and the captures of the
 * first that fits are turned into a Julian day and a time of day. Slashed dates are ambiguous on
 * their own, so the column is searched for its order first and that order is passed in for each
 * cell. Keys of dates and keys of times alone have different starting points and must not be
 * compared with each other.
 */
#include "documents/CellDate.h"

#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QDate>

namespace {
using SlashOrder = CellDate::SlashOrder;

constexpr qint64 daySeconds = 24 * 60 * 60;

// A time of day after a date or alone: "14:00", "9:30:15", "2:15 pm", "14:00:00Z".
const QString timePart = QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?\\s*(am|pm|a\\.m\\.|p\\.m\\.)?(?:z|[+-]\\d{2}:?\\d{2})?");

// Hours, minutes, seconds and the half of the day arrive as the captures of timePart. "2:15 pm"
// becomes 2 % 12 + 12 = 14 hours, so 14 * 3600 + 15 * 60 = 51300.
std::optional<qint64> secondsOf(const QString& hours, const QString& minutes, const QString& seconds,
                                const QString& half) {
    int hour = hours.toInt();
    const int minute = minutes.toInt();
    const int second = seconds.isEmpty() ? 0 : seconds.toInt();
    if (!half.isEmpty()) {
        // On the twelve-hour clock only 1 to 12 exist; "14:00 pm" is no time. The remainder below
        // makes 12 am hour 0 and 12 pm hour 12.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half.startsWith(u'p', Qt::CaseInsensitive) ? 12 : 0);
    }
    // Hour 24 and second 60 pass: "24:00" after a date gives 86400 seconds and so the same key as
    // midnight of the next day.
    if (hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    return qint64(hour) * 3600 + minute * 60 + second;
}

// The time after a date, starting at capture `first`; midnight when there is none.
std::optional<qint64> timeAt(const RegexMatch& match, int first) {
    // A missing time is 0, while a time out of range is nothing; keyOf needs the difference, since
    // the first is a plain date and the second makes the whole cell no date.
    if (match.group(first).isEmpty())
        return 0;
    return secondsOf(match.group(first), match.group(first + 1), match.group(first + 2), match.group(first + 3));
}

// A two-digit year as Python and most spreadsheets read it: 69–99 last century, else this one.
int fullYear(const QString& year) {
    const int value = year.toInt();
    // The length decides, not the value: "75" becomes 1975 and "03" becomes 2003, but a year
    // written with four digits is taken as it stands.
    if (year.size() > 2)
        return value;
    return value + (value >= 69 ? 1900 : 2000);
}

// A day the calendar does not have, such as 31.2.2024, gives nothing. The product needs 64 bits: 1
// January 2000 is Julian day 2451545, which makes 211813488000 seconds.
std::optional<qint64> keyOf(int year, int month, int day, std::optional<qint64> seconds) {
    const QDate date(year, month, day);
    if (!date.isValid() || !seconds)
        return std::nullopt;
    return date.toJulianDay() * daySeconds + *seconds;
}

// January to December by the first letters of their English, German and Swedish names,
// written out or cut ("Sep", "Sept.", "März", "maj", "Okt").
std::optional<int> monthOf(const QString& word) {
    static const QList<QStringList> months{
        {"jan"}, {"feb"}, {"mar", "mär"}, {"apr"}, {"may", "mai", "maj"}, {"jun"},
        {"jul"}, {"aug"}, {"sep"}, {"oct", "okt"}, {"nov"}, {"dec", "dez"}};
    const QString lowered = TextFold::lower(word);
    if (lowered.size() < 3 || lowered.size() > 9)
        return std::nullopt;
    for (qsizetype month = 0; month < months.size(); ++month) {
        for (const QString& start : months.at(month)) {
            // No start in the list begins a name of two different months, so the order of the
            // search does not matter. The index is raised by one because QDate counts months from
            // 1.
            if (lowered.startsWith(start))
                return int(month + 1);
        }
    }
    return std::nullopt;
}

// Day, month, year. The date takes captures 1 to 3 and timePart the next four, so the time starts
// at capture 4; the other date patterns keep the same layout, which dateKey relies on. Ignoring
// case lets "PM" and "Z" match the lower-case timePart.
const Regex& dotted() {
    static const Regex pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})(?:[ ,T]+") + timePart + QStringLiteral(")?$"),
                               Regex::CaseInsensitive);
    return pattern;
}

// Four digits of the year come first, so "2024/3/1" fits here and never the slashed pattern, which
// starts with at most two digits.
const Regex& iso() {
    static const Regex pattern(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]+") + timePart + QStringLiteral(")?$"),
                               Regex::CaseInsensitive);
    return pattern;
}

const Regex& slashed() {
    static const Regex pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:[ ,T]+") + timePart + QStringLiteral(")?$"),
                               Regex::CaseInsensitive);
    return pattern;
}

// "19-Sep-03", "1 Jan 2000", "1. März 2024", "01-JAN-2000 10:00"
const Regex& dayNamedMonth() {
    static const Regex pattern(
        QStringLiteral("^(\\d{1,2})\\.?[ -]([\\p{L}]{3,9})\\.?[ -]?(\\d{4}|\\d{2})(?:[ ,T]+") + timePart + QStringLiteral(")?$"),
        Regex::CaseInsensitive);
    return pattern;
}

// "Jan 1 2000", "January 1, 2000", "Sep 19 2003 9:30"
const Regex& namedMonthDay() {
    // The year needs four digits here, so "Sep 19 03" is no date, while "19 Sep 03" is one by the
    // pattern above.
    static const Regex pattern(
        QStringLiteral("^([\\p{L}]{3,9})\\.? (\\d{1,2}),? (\\d{4})(?:[ ,T]+") + timePart + QStringLiteral(")?$"),
        Regex::CaseInsensitive);
    return pattern;
}

const Regex& timeAlone() {
    static const Regex pattern(QStringLiteral("^") + timePart + QStringLiteral("$"), Regex::CaseInsensitive);
    return pattern;
}
}

CellDate::SlashOrder CellDate::slashOrderOf(const QList<QStringList>& rows, qsizetype column, SlashOrder unsettled) {
    bool monthFirst = false;
    for (const QStringList& row : rows) {
        // Rows are not padded to the header's length, so a short one may lack this column.
        if (column >= row.size())
            continue;
        const auto match = slashed().firstMatch(row.at(column).trimmed());
        if (!match)
            continue;
        // A day in front settles the column at once, while a day in second place is only
        // remembered. In a column with both "11/30/2024" and "25/12/2024" the day therefore comes
        // first, whichever row is met earlier.
        if (match->group(1).toInt() > 12)
            return SlashOrder::dayFirst;
        monthFirst = monthFirst || match->group(2).toInt() > 12;
    }
    return monthFirst ? SlashOrder::monthFirst : unsettled;
}

std::optional<qint64> CellDate::dateKey(const QString& cell, SlashOrder order) {
    const QString text = cell.trimmed();
    // A cheap test that spares most text cells the patterns: the shortest date, "1.3.24", has six
    // characters, and each pattern starts with a digit or a letter.
    if (text.size() < 6 || text.size() > 40 || !text.front().isLetterOrNumber())
        return std::nullopt;
    if (const auto match = dotted().firstMatch(text))
        return keyOf(fullYear(match->group(3)), match->group(2).toInt(), match->group(1).toInt(), timeAt(*match, 4));
    if (const auto match = iso().firstMatch(text))
        return keyOf(match->group(1).toInt(), match->group(2).toInt(), match->group(3).toInt(), timeAt(*match, 4));
    if (const auto match = slashed().firstMatch(text)) {
        const int first = match->group(1).toInt();
        const int second = match->group(2).toInt();
        const bool dayFirst = order == SlashOrder::dayFirst;
        // "11/30/2024" is 30 November with the month first; with the day first it would ask for
        // month 30, and keyOf gives nothing.
        return keyOf(fullYear(match->group(3)), dayFirst ? second : first, dayFirst ? first : second, timeAt(*match, 4));
    }
    if (const auto match = dayNamedMonth().firstMatch(text)) {
        // A word that is no month does not end the search here; the cell goes on to the next
        // pattern.
        if (const auto month = monthOf(match->group(2)))
            return keyOf(fullYear(match->group(3)), *month, match->group(1).toInt(), timeAt(*match, 4));
    }
    if (const auto match = namedMonthDay().firstMatch(text)) {
        if (const auto month = monthOf(match->group(1)))
            return keyOf(match->group(3).toInt(), *month, match->group(2).toInt(), timeAt(*match, 4));
    }
    return std::nullopt;
}

std::optional<qint64> CellDate::timeKey(const QString& cell) {
    const auto match = timeAlone().firstMatch(cell.trimmed());
    if (!match)
        return std::nullopt;
    return secondsOf(match->group(1), match->group(2), match->group(3), match->group(4));
}
