#include "ui/chat/TableTile.h"

#include "ui/theme/Palette.h"
#include "ui/Layouts.h"
#include "ui/Look.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int dividerRow = 1;

QLabel* cell(const QString& text, QWidget* parent, bool header) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Look::font(Look::TextStyle::callout, header ? QFont::DemiBold : QFont::Normal));
    if (!header)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
}

TableTile::TableTile(const TableData& table, QWidget* parent) : Surface(Palette::aiBubble(), Corners::all(16), parent) {
    QWidget* grid = makeGrid(table);
    QScrollArea* scroller = Layouts::clearScroller(grid, this);
    const QSize natural = grid->sizeHint();
    grid->resize(natural);
    scroller->setFixedHeight(natural.height());
    scroller->setMaximumWidth(natural.width());
    scroller->setMinimumWidth(std::min(natural.width(), 120));

    Layouts::column(this, 0)->addWidget(scroller);
}

QString TableTile::cellText(int row, int column) const {
    const int gridRow = row == 0 ? 0 : row + dividerRow;
    QLayoutItem* item = m_grid->itemAtPosition(gridRow, column);
    const auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

QWidget* TableTile::makeGrid(const TableData& table) {
    auto* grid = new QWidget;
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(6);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const qsizetype columns = table.header.size();
    for (qsizetype column = 0; column < columns; ++column)
        m_grid->addWidget(cell(table.header.at(column), grid, true), 0, int(column));

    auto* divider = new QFrame(grid);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    Look::setForeground(divider, Look::tertiary());
    m_grid->addWidget(divider, dividerRow, 0, 1, std::max(1, int(columns)));

    // Rows shorter than the header get empty cells; values beyond it are not shown.
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        for (qsizetype column = 0; column < columns; ++column)
            m_grid->addWidget(cell(table.rows.at(row).value(column), grid, false), int(row) + dividerRow + 1, int(column));
    }
    return grid;
}
