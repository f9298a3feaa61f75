#pragma once

#include "documents/CSVTable.h"

#include <QList>
#include <QLocale>
#include <QStringList>

// The rows of a table in the order of one column's cells: numbers as numbers in the
// column's own notation, dates (1.3.2024, 2024-03-01) as dates, other text by the
// language's collation. Cells that do not read as the column's kind, empty cells and rows
// too short to reach the column come last in either direction; equal cells keep their order.
class TableSorter {
public:
    enum class Direction { ascending, descending };

    static QList<QStringList> sorted(const CSVTable& table, qsizetype column, Direction direction,
                                     const QLocale& locale);
};
