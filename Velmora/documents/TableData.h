#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table shown inside an answer. Rows may hold fewer or more cells than the header.
struct TableData {
    QString title;
    QStringList header;
    QList<QStringList> rows;

    // A cell's own lines: "\r\n", "\r" and "\n" each end one.
    static QStringList linesOf(QString cell) {
        cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        cell.replace(u'\r', u'\n');
        return cell.split(u'\n');
    }

    bool operator==(const TableData&) const = default;
};
