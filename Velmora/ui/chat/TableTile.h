#pragma once

#include "documents/TableData.h"
#include "ui/Surface.h"

class TableGrid;
class TableModel;

// A result table under an answer: the header in semibold, a divider, then one line per row
// with as many cells as the header has columns. Only the visible cells are drawn, so a
// table of many thousand rows costs the window no more than a short one. Wide tables
// scroll sideways (Shift with the wheel, or a tilted wheel: the ordinary wheel scrolls the
// conversation) and fade at the edge past which more columns lie.
class TableTile : public Surface {
    Q_OBJECT
public:
    explicit TableTile(const TableData& table, QWidget* parent = nullptr);

    // The text of the cell; row 0 is the header, data rows follow.
    QString cellText(int row, int column) const;
    TableGrid* grid() const { return m_grid; }

private:
    TableModel* m_model;
    TableGrid* m_grid;
};
