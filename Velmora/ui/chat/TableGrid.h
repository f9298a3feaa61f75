#pragma once

#include <QTableView>

class TableModel;

// The cells of a result table, drawn only where they are visible: the grid is as tall as
// all its rows and scrolls with the conversation around it. Columns are as wide as their
// widest text, rows one line high unless a cell holds several lines. Cells are selectable;
// the keyboard moves between them (Tab leaves the table), the conversation follows the
// current cell, and Copy takes the selected cells as tab-separated lines.
class TableGrid : public QTableView {
    Q_OBJECT
public:
    explicit TableGrid(TableModel* model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void fitColumns();
    void fitRows();
    QString selectedText() const;
    void showInScrollers(const QRect& area);

    TableModel* m_table;
};
