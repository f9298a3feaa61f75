#pragma once

#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"

#include <QApplication>
#include <QTest>

namespace RowWalk {

// The index of the row that holds the keyboard, or -1.
inline qsizetype focusedRow(const MessageList& list) {
    const QWidget* focused = QApplication::focusWidget();
    const QList<MessageRow*> rows = list.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (focused && rows.at(i)->isAncestorOf(focused))
            return i;
    }
    return -1;
}

// Presses Tab (or Shift+Tab) until the keyboard leaves the rows or goes against the way, and
// gives the rows it was on, each once in the order met.
inline QList<qsizetype> walk(const MessageList& list, bool forward) {
    QList<qsizetype> met{focusedRow(list)};
    for (int press = 0; press < 200; ++press) {
        if (forward)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        const qsizetype row = focusedRow(list);
        if (row < 0 || (forward ? row < met.last() : row > met.last()))
            break;
        if (row != met.last())
            met.append(row);
    }
    return met;
}

inline QList<qsizetype> indices(qsizetype from, qsizetype to) {
    QList<qsizetype> all;
    for (qsizetype i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        all.append(i);
    return all;
}

}
