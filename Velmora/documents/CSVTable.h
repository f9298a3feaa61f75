#pragma once

#include <QList>
#include <QStringList>

// A parsed table file: the first line's cells and every further line's cells.
struct CSVTable {
    QStringList header;
    QList<QStringList> rows;

    bool operator==(const CSVTable&) const = default;
};
