#pragma once

#include "documents/ColumnNumbers.h"
#include "documents/TableData.h"
#include "engine/Lang.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

// The profile and the first rows of a table as far as a character budget allows.
struct TablePreview {
    QString text;
    bool truncated = false;  // rows were left out

    bool operator==(const TablePreview&) const = default;
};

// A parsed table file: the first line's cells and every further line's cells. Rows are
// neither padded nor cut to the header's length.
struct CSVTable {
    QStringList header;
    QList<QStringList> rows;
    // The decimal separator of the file's numbers, for the columns whose own cells say
    // nothing of their notation ("20.020", "1,799"): a point in a comma-separated file; in
    // another the one its cells show, a comma in a semicolon-separated file that shows none.
    // Null where the file tells nothing or both.
    QChar decimalSeparator;

    // Semicolon, tab or comma separated text (whichever the first line has most of), one
    // row per record: a line break inside a quoted cell stays in the cell. Nothing when
    // there is no line or the first one has a single cell.
    static std::optional<CSVTable> parse(const QString& text);
    // A cell alone as a number in German or English notation, ignoring currency signs,
    // letters and spaces around it; "(12,50)" and "12,50-" are negative. Nothing when it
    // holds no digit, a letter, slash or colon between its digits, or does not read as a
    // whole. A column's cells read together in its notation: ColumnNumbers.
    static std::optional<double> number(const QString& cell);

    // The index of a column by a loosely given name: exact (case-insensitive) first, then
    // the first header that contains the name or is contained in it.
    std::optional<qsizetype> column(const QString& name) const;
    // A German profile: row count, column names, and per column its dates, number range
    // or text values; names and columns that do not fit into `maxChars` are counted, not listed.
    QString overview(qsizetype maxChars = std::numeric_limits<qsizetype>::max()) const;
    // The profile, the header and the rows that fit into `maxChars`; the profile and the
    // header take a bounded share of it, so the text stays bounded however wide the table.
    TablePreview preview(qsizetype maxChars) const;
    // What a grouped table shows of a column's numbers per group.
    enum class Measure { sum, average };
    // Rows grouped by the cells of column `by` with their count and the sum of column `sum`,
    // largest sum first, and a total row; the labels in `lang`, the numbers in German.
    TableData grouped(qsizetype by, qsizetype sum, Lang lang) const;
    // The same with the column's numbers already read, their sum or average per group (of
    // the cells that hold a number, as an empty cell is no zero), largest first.
    TableData grouped(qsizetype by, qsizetype sum, const ColumnNumbers& amounts, Lang lang,
                      Measure measure = Measure::sum) const;

    // Rows counted per cell of column `by`, the most first, and a total row.
    TableData counted(qsizetype by, Lang lang) const;

    // The same cells; how they were separated does not count.
    bool operator==(const CSVTable& other) const { return header == other.header && rows == other.rows; }

private:
    QString columnProfile(qsizetype index) const;
};
