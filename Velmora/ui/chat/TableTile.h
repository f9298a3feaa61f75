#pragma once

#include "documents/TableData.h"
#include "ui/Surface.h"

class QGridLayout;

// A result table under an answer: the header in semibold, a divider, then one line per row
// with as many cells as the header has columns; wide tables scroll sideways (Shift with
// the wheel, or a tilted wheel: the ordinary wheel scrolls the conversation) and fade at the
// edge past which more columns lie.
class TableTile : public Surface {
    Q_OBJECT
public:
    explicit TableTile(const TableData& table, QWidget* parent = nullptr);

    // The text of the cell; row 0 is the header, data rows follow.
    QString cellText(int row, int column) const;

private:
    QWidget* makeGrid(const TableData& table);

    QGridLayout* m_grid = nullptr;
};
