#pragma once

#include <QStringView>
#include <optional>

// What one cell's digits and separators say, read in a single walk. Alone, "1.234" and
// "1,234" are thousands; the column they stand in may say the separator is a decimal one.
// Accounting forms are negative: "(12,50)" and "12,50-". A slash or colon between digits
// (03/2025, 1/2, 12:30) and a letter between digits (Zeile 12a3) make no amount, but for
// the exponent of a number in scientific notation (2.26e-4).
struct CellNumber {
    enum class Evidence : unsigned char { none, decimalPoint, decimalComma };

    std::optional<double> value;
    // Only for a cell of one group separator between one to three digits and three more:
    // the reading with that separator as the decimal one.
    std::optional<double> asDecimal;
    QChar ambiguousSeparator;
    // What the cell shows of its notation: "2.62" and "1,234,567" a decimal point,
    // "12,50" and "1.234.567" a decimal comma.
    Evidence evidence = Evidence::none;

    static CellNumber read(QStringView cell);
};
