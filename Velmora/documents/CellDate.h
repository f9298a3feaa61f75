#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A table cell read as a point in time, for sorting: dates as the files of banks, shops and
// statistics write them (1.3.2024, 2024-03-01, 11/30/2024, 19-Sep-03, Jan 1 2000,
// 1. März 2024), each with a time of day or without, and times of day alone (9:30, 2:15 pm).
class CellDate {
public:
    // Whether "03/04/2024" is the 3rd of April or the 4th of March.
    enum class SlashOrder { monthFirst, dayFirst };

    // The order a column's cells agree on (a first number above 12 is a day, a second one a
    // month); `unsettled` where none tells.
    static SlashOrder slashOrderOf(const QList<QStringList>& rows, qsizetype column, SlashOrder unsettled);
    // Seconds since the start of the Julian calendar's day count: later is larger.
    // Nothing for a cell that is no date.
    static std::optional<qint64> dateKey(const QString& cell, SlashOrder order);
    // Seconds since midnight; nothing for a cell that is no time of day.
    static std::optional<qint64> timeKey(const QString& cell);
};
