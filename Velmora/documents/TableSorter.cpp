#include "documents/TableSorter.h"

#include "documents/ColumnNumbers.h"

#include <QCollator>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
using Direction = TableSorter::Direction;

// At least 80 percent of the filled cells, as for the columns a table sums.
bool mostly(qsizetype read, qsizetype filled) {
    return read > 0 && read * 10 >= filled * 8;
}

qsizetype filledCells(const QList<QStringList>& rows, qsizetype column) {
    return std::count_if(rows.begin(), rows.end(),
                         [column](const QStringList& row) { return column < row.size() && !row.at(column).isEmpty(); });
}

// A date as yyyymmdd: day.month.year (a two-digit year is this century's) or year-month-day.
std::optional<int> dateKey(const QString& cell) {
    const QStringList dotted = cell.split(u'.');
    const QStringList iso = cell.split(u'-');
    int day = 0, month = 0, year = 0;
    bool dayOk = false, monthOk = false, yearOk = false;
    if (dotted.size() == 3 && dotted[0].size() <= 2 && dotted[1].size() <= 2
        && (dotted[2].size() == 2 || dotted[2].size() == 4)) {
        day = dotted[0].toInt(&dayOk);
        month = dotted[1].toInt(&monthOk);
        year = dotted[2].toInt(&yearOk) + (dotted[2].size() == 2 ? 2000 : 0);
    } else if (iso.size() == 3 && iso[0].size() == 4 && iso[1].size() == 2 && iso[2].size() == 2) {
        year = iso[0].toInt(&yearOk);
        month = iso[1].toInt(&monthOk);
        day = iso[2].toInt(&dayOk);
    }
    if (!dayOk || !monthOk || !yearOk || day < 1 || day > 31 || month < 1 || month > 12)
        return std::nullopt;
    return year * 10000 + month * 100 + day;
}

// Row indices ordered by their keys; rows without a key after them, in table order.
template <typename Key, typename Less>
std::vector<qsizetype> orderBy(const std::vector<std::optional<Key>>& keys, Direction direction, Less less) {
    std::vector<qsizetype> keyed;
    std::vector<qsizetype> keyless;
    for (size_t row = 0; row < keys.size(); ++row)
        (keys[row] ? keyed : keyless).push_back(qsizetype(row));
    std::stable_sort(keyed.begin(), keyed.end(), [&](qsizetype a, qsizetype b) {
        return direction == Direction::ascending ? less(*keys[size_t(a)], *keys[size_t(b)])
                                                 : less(*keys[size_t(b)], *keys[size_t(a)]);
    });
    keyed.insert(keyed.end(), keyless.begin(), keyless.end());
    return keyed;
}

std::vector<qsizetype> orderOfNumbers(const ColumnNumbers& numbers, qsizetype rows, Direction direction) {
    std::vector<std::optional<double>> keys;
    keys.reserve(size_t(rows));
    for (qsizetype row = 0; row < rows; ++row)
        keys.push_back(numbers.at(row));
    return orderBy(keys, direction, std::less<double>());
}

std::vector<qsizetype> orderOfDates(const std::vector<std::optional<int>>& dates, Direction direction) {
    return orderBy(dates, direction, std::less<int>());
}

std::vector<qsizetype> orderOfTexts(const QList<QStringList>& rows, qsizetype column, Direction direction,
                                    const QLocale& locale) {
    const QCollator collator(locale);
    std::vector<std::optional<QCollatorSortKey>> keys;
    keys.reserve(size_t(rows.size()));
    for (const QStringList& row : rows) {
        if (column < row.size() && !row.at(column).isEmpty())
            keys.emplace_back(collator.sortKey(row.at(column)));
        else
            keys.emplace_back(std::nullopt);
    }
    return orderBy(keys, direction,
                   [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
}

std::vector<qsizetype> orderOf(const CSVTable& table, qsizetype column, Direction direction, const QLocale& locale) {
    const QList<QStringList>& rows = table.rows;
    const qsizetype filled = filledCells(rows, column);
    std::vector<std::optional<int>> dates;
    dates.reserve(size_t(rows.size()));
    for (const QStringList& row : rows)
        dates.push_back(column < row.size() ? dateKey(row.at(column)) : std::nullopt);
    if (mostly(std::count_if(dates.begin(), dates.end(), [](const auto& date) { return date.has_value(); }), filled))
        return orderOfDates(dates, direction);
    const ColumnNumbers numbers(rows, column, table.decimalSeparator);
    if (mostly(numbers.count(), filled))
        return orderOfNumbers(numbers, rows.size(), direction);
    return orderOfTexts(rows, column, direction, locale);
}
}

QList<QStringList> TableSorter::sorted(const CSVTable& table, qsizetype column, Direction direction,
                                       const QLocale& locale) {
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const qsizetype row : orderOf(table, column, direction, locale))
        rows.append(table.rows.at(row));
    return rows;
}
