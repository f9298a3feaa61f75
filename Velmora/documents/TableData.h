#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table shown inside an answer. Rows may hold fewer or more cells than the header.
struct TableData {
    QString title;
    QStringList header;
    QList<QStringList> rows;

    bool operator==(const TableData&) const = default;
};
