/*
 * Puts a table's rows in order by first settling what kind of values a column holds. The cells are
 * tried as dates, then as times, then as numbers, and the first reading that covers enough of the
 * filled cells supplies the keys; text collation is the fallback. Whatever the kind, there is one
 * optional key per row, and a shared stable sort turns the keys into row indices. The rows are
 * then copied in that order into a new list, and the table stays as it was.
 */
#include "documents/TableSorter.h"

#include "documents/CellDate.h"
#include "documents/ColumnNumbers.h"

#include <QCollator>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
using Direction = TableSorter::Direction;

// At least 80 percent of the filled cells, as for the columns a table sums.
bool mostly(qsizetype read, qsizetype filled) {
    // Whole-number arithmetic keeps the limit exact: 4 of 5 passes (40 >= 40), 3 of 4 does not (30
    // < 32). Without the first test a column with nothing filled would pass as 0 >= 0.
    return read > 0 && read * 10 >= filled * 8;
}

qsizetype filledCells(const QList<QStringList>& rows, qsizetype column) {
    return std::count_if(rows.begin(), rows.end(),
                         [column](const QStringList& row) { return column < row.size() && !row.at(column).isEmpty(); });
}

// Row indices ordered by their keys; rows without a key after them, in table order.
template <typename Key, typename Less>
std::vector<qsizetype> orderBy(const std::vector<std::optional<Key>>& keys, Direction direction, Less less) {
    std::vector<qsizetype> keyed;
    std::vector<qsizetype> keyless;
    for (size_t row = 0; row < keys.size(); ++row)
        (keys[row] ? keyed : keyless).push_back(qsizetype(row));
    // Descending swaps the arguments instead of reversing the result, so equal keys stay in table
    // order: keys 5, 7, 5 give rows 1, 0, 2.
    std::stable_sort(keyed.begin(), keyed.end(), [&](qsizetype a, qsizetype b) {
        return direction == Direction::ascending ? less(*keys[size_t(a)], *keys[size_t(b)])
                                                 : less(*keys[size_t(b)], *keys[size_t(a)]);
    });
    // Joined only after the sort, so the direction cannot bring rows without a key to the front.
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

std::vector<qsizetype> orderOfMoments(const std::vector<std::optional<qint64>>& moments, Direction direction) {
    return orderBy(moments, direction, std::less<qint64>());
}

qsizetype counted(const std::vector<std::optional<qint64>>& keys) {
    return std::count_if(keys.begin(), keys.end(), [](const auto& key) { return key.has_value(); });
}

// The cells of a column as points in time by `read`; nothing for rows too short.
template <typename Read>
std::vector<std::optional<qint64>> momentsOf(const QList<QStringList>& rows, qsizetype column, const Read& read) {
    std::vector<std::optional<qint64>> keys;
    keys.reserve(size_t(rows.size()));
    for (const QStringList& row : rows)
        keys.push_back(column < row.size() ? read(row.at(column)) : std::nullopt);
    return keys;
}

std::vector<qsizetype> orderOfTexts(const QList<QStringList>& rows, qsizetype column, Direction direction,
                                    const QLocale& locale) {
    // The locale's rules go into one sort key per cell up front, so the sort compares finished
    // keys and does not collate the strings again each time.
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

// How "02/01/2026" reads where no cell of its column tells: as the file writes its numbers
// (a decimal comma goes with the day first, a decimal point with the month first), else as
// the language writes dates.
CellDate::SlashOrder unsettledSlashOrder(const CSVTable& table, const QLocale& locale) {
    if (table.decimalSeparator == u',')
        return CellDate::SlashOrder::dayFirst;
    if (table.decimalSeparator == u'.')
        return CellDate::SlashOrder::monthFirst;
    // A year-first language (Swedish) writes the day first when it writes slashes.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" has M at 0 and d at 2, so the month leads; "dd.MM.yy" has them at 3 and 0, so the
    // day does.
    const bool monthFirst = !format.startsWith(u'y') && format.indexOf(u'M') < format.indexOf(u'd');
    return monthFirst ? CellDate::SlashOrder::monthFirst : CellDate::SlashOrder::dayFirst;
}

std::vector<qsizetype> orderOf(const CSVTable& table, qsizetype column, Direction direction, const QLocale& locale) {
    const QList<QStringList>& rows = table.rows;
    const qsizetype filled = filledCells(rows, column);
    const CellDate::SlashOrder order = CellDate::slashOrderOf(rows, column, unsettledSlashOrder(table, locale));
    // With 10 filled cells, 8 dates settle the column and the other two go last; with 7 the next
    // reading is tried.
    const auto dates = momentsOf(rows, column, [order](const QString& cell) { return CellDate::dateKey(cell, order); });
    if (mostly(counted(dates), filled))
        return orderOfMoments(dates, direction);
    const auto times = momentsOf(rows, column, [](const QString& cell) { return CellDate::timeKey(cell); });
    if (mostly(counted(times), filled))
        return orderOfMoments(times, direction);
    const ColumnNumbers numbers(rows, column, table.decimalSeparator);
    if (mostly(numbers.count(), filled))
        return orderOfNumbers(numbers, rows.size(), direction);
    // If no cell is filled, no row gets a key here and the table order stays.
    return orderOfTexts(rows, column, direction, locale);
}
}

QList<QStringList> TableSorter::sorted(const CSVTable& table, qsizetype column, Direction direction,
                                       const QLocale& locale) {
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    // The order holds every row index exactly once, so short rows and rows with empty cells are
    // kept too.
    for (const qsizetype row : orderOf(table, column, direction, locale))
        rows.append(table.rows.at(row));
    return rows;
}
