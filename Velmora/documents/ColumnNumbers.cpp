#include "documents/ColumnNumbers.h"

#include "documents/CellNumber.h"

namespace {
using Evidence = CellNumber::Evidence;

// The separator the column's cells show as their decimal one, or none.
QChar decimalSeparator(const std::vector<CellNumber>& cells) {
    bool point = false;
    bool comma = false;
    for (const CellNumber& cell : cells) {
        point = point || cell.evidence == Evidence::decimalPoint;
        comma = comma || cell.evidence == Evidence::decimalComma;
    }
    if (point == comma)
        return {};
    return point ? u'.' : u',';
}
}

ColumnNumbers::ColumnNumbers(const QList<QStringList>& rows, qsizetype column) {
    std::vector<CellNumber> cells;
    cells.reserve(size_t(rows.size()));
    for (const QStringList& row : rows)
        cells.push_back(column < row.size() ? CellNumber::read(row.at(column)) : CellNumber{});
    const QChar decimal = decimalSeparator(cells);
    m_numbers.reserve(cells.size());
    for (const CellNumber& cell : cells) {
        const bool decimalHere = !decimal.isNull() && cell.ambiguousSeparator == decimal;
        m_numbers.push_back(decimalHere ? cell.asDecimal : cell.value);
        m_count += m_numbers.back().has_value();
    }
}
