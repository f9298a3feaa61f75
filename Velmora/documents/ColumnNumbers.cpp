/*
 * Reads a column in two passes: each cell alone first, then the separator evidence of all cells
 * together settles the ambiguous ones.
 */
#include "documents/ColumnNumbers.h"

#include "documents/CellNumber.h"
#include "documents/RowSlices.h"

namespace {
using Evidence = CellNumber::Evidence;

// The separator the column's cells show as their decimal one, else `fallback` when none
// shows; none when they show both.
QChar decimalSeparator(const std::vector<CellNumber>& cells, QChar fallback) {
    bool point = false;
    bool comma = false;
    for (const CellNumber& cell : cells) {
        point = point || cell.evidence == Evidence::decimalPoint;
        comma = comma || cell.evidence == Evidence::decimalComma;
    }
    // Equal flags mean neither or both were seen; both gives a null QChar, which overrides even
    // the fallback.
    if (point == comma)
        return point ? QChar() : fallback;
    return point ? u'.' : u',';
}
}

ColumnNumbers::ColumnNumbers(const QList<QStringList>& rows, qsizetype column, QChar decimalSeparatorOfFile) {
    // Sized up front, so each index fills only its own slot and a row too short keeps its default
    // cell, in step with the rows.
    std::vector<CellNumber> cells(static_cast<size_t>(rows.size()));
    RowSlices::run(rows.size(), [&](qsizetype, qsizetype from, qsizetype to) {
        for (qsizetype index = from; index < to; ++index) {
            const QStringList& row = rows.at(index);
            if (column < row.size())
                cells[size_t(index)] = CellNumber::read(row.at(column));
        }
    });
    const QChar decimal = decimalSeparator(cells, decimalSeparatorOfFile);
    m_numbers.reserve(cells.size());
    for (const CellNumber& cell : cells) {
        // Without the null check, a cell whose ambiguousSeparator is null would match a null
        // `decimal` and take asDecimal.
        const bool decimalHere = !decimal.isNull() && cell.ambiguousSeparator == decimal;
        m_numbers.push_back(decimalHere ? cell.asDecimal : cell.value);
        m_count += m_numbers.back().has_value();
    }
}
