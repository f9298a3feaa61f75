/*
 * Puts the grid with its padding into a sideways scroller and sizes that scroller from the grid's
 * full natural size. The measuring therefore comes after the grid has joined the layout.
 */
#include "ui/chat/TableTile.h"

#include "ui/Layouts.h"
#include "ui/chat/TableGrid.h"
#include "ui/chat/TableModel.h"
#include "ui/theme/Palette.h"

#include <QVBoxLayout>

namespace {
constexpr int padding = 12;
// Beyond this the sideways fade would draw every row of the table for each frame.
constexpr int tallestFading = 2000;
}

TableTile::TableTile(const TableData& table, QWidget* parent)
    : Surface(Palette::aiBubble(), Corners::all(16), parent), m_model(new TableModel(table, this)),
      m_grid(new TableGrid(m_model)) {
    auto* holder = new QWidget;
    auto* layout = Layouts::column(holder, 0);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_grid);
    ClearScroller* scroller = Layouts::clearScroller(holder, this);
    const QSize natural = holder->sizeHint();
    scroller->setFading(natural.height() <= tallestFading);
    holder->resize(natural);
    // As tall as the whole content, so the rows need no vertical scrolling here.
    scroller->setFixedHeight(natural.height());
    scroller->setMaximumWidth(natural.width());
    // A wide table may shrink to 120 pixels and scroll; one of 90 keeps its 90.
    scroller->setMinimumWidth(std::min(natural.width(), 120));

    Layouts::column(this, 0)->addWidget(scroller);
}

QString TableTile::cellText(int row, int column) const {
    return m_model->cellText(row, column);
}
