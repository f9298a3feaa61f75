#pragma once

#include <QChar>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

// The cells of one column read as numbers, each once, in the notation the column's cells
// share: beside "2.62" and "2.875", "3.215" is a decimal too; beside "12,50", "1,234" is
// one and a quarter. Where no cell tells, with `decimalSeparator` when it is not null; where
// cells tell both ways, or nothing does, each cell reads alone.
class ColumnNumbers {
public:
    ColumnNumbers(const QList<QStringList>& rows, qsizetype column, QChar decimalSeparator = {});

    // The number in row `row`; nothing for a row too short or a cell that is no number.
    std::optional<double> at(qsizetype row) const { return m_numbers[size_t(row)]; }
    // How many cells read as numbers.
    qsizetype count() const { return m_count; }

private:
    std::vector<std::optional<double>> m_numbers;
    qsizetype m_count = 0;
};
