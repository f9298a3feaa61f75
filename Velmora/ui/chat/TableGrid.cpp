#include "ui/chat/TableGrid.h"

#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/chat/TableHeader.h"
#include "ui/chat/TableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <algorithm>
#include <map>

namespace {
constexpr int columnSpacing = 14;
constexpr int rowSpacing = 6;
// How many of a column's longest texts are measured: measuring every cell of a long table
// would hold the window, and the widest text is nearly always among the longest.
constexpr qsizetype measuredPerColumn = 64;
// Taller than this, a grid scrolls its own rows: widgets end at 16,777,215 pixels.
constexpr int tallest = 4'000'000;

qsizetype longestLine(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text.size();
    qsizetype longest = 0;
    for (const QString& line : TableData::linesOf(text))
        longest = std::max(longest, line.size());
    return longest;
}

qsizetype lineCount(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return 1;
    return TableData::linesOf(text).size();
}

// The texts of a column with the longest lines, at most `count` of them.
QStringList longestTexts(const TableData& table, qsizetype column, qsizetype count) {
    std::multimap<qsizetype, QString> longest;
    for (const QStringList& row : table.rows) {
        const QString& text = column < row.size() ? row.at(column) : QString();
        const qsizetype length = longestLine(text);
        if (qsizetype(longest.size()) == count && length <= longest.begin()->first)
            continue;
        longest.emplace(length, text);
        if (qsizetype(longest.size()) > count)
            longest.erase(longest.begin());
    }
    QStringList texts;
    for (const auto& [length, text] : longest)
        texts.append(text);
    return texts;
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : TableData::linesOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}
}

TableGrid::TableGrid(TableModel* model, QWidget* parent) : QTableView(parent), m_table(model) {
    setHorizontalHeader(new TableHeader(this));
    setModel(model);
    setFont(Look::font(Look::TextStyle::callout));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoScroll(false);
    verticalHeader()->hide();
    // The tile shows through.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Look::text());
    setPalette(colours);
    const QString title = model->table().title;
    setAccessibleName(title.isEmpty() ? Lang::t(QStringLiteral("Tabelle"), QStringLiteral("Table"), QStringLiteral("Tabell"))
                                      : title);
    fitColumns();
    fitRows();
    if (verticalHeader()->length() > tallest) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setAutoScroll(true);
    }
}

void TableGrid::fitColumns() {
    const TableData& table = m_table->table();
    const QFontMetrics cells(font());
    const QFontMetrics names(horizontalHeader()->font());
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    for (int column = 0; column < table.header.size(); ++column) {
        int widest = widestLine(names, table.header.at(column));
        for (const QString& text : longestTexts(table, column, measuredPerColumn))
            widest = std::max(widest, widestLine(cells, text));
        const bool last = column == table.header.size() - 1;
        setColumnWidth(column, widest + 2 * margin + (last ? 0 : columnSpacing));
    }
}

// A row is one line high; a row with a cell of several lines is as high as that cell.
void TableGrid::fitRows() {
    const int lineHeight = fontMetrics().height();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(lineHeight + rowSpacing);
    const TableData& table = m_table->table();
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        qsizetype lines = 1;
        for (qsizetype column = 0; column < std::min(table.rows.at(row).size(), table.header.size()); ++column)
            lines = std::max(lines, lineCount(table.rows.at(row).at(column)));
        if (lines > 1)
            verticalHeader()->resizeSection(int(row), int(lines) * fontMetrics().lineSpacing() + rowSpacing);
    }
}

// The whole table: the conversation scrolls it, the grid itself never does.
QSize TableGrid::sizeHint() const {
    return {horizontalHeader()->length() + (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width()),
            horizontalHeader()->sizeHint().height() + std::min(verticalHeader()->length(), tallest)};
}

QSize TableGrid::minimumSizeHint() const {
    return sizeHint();
}

void TableGrid::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        const QString text = selectedText();
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A page is what the conversation shows of the grid, not the whole grid.
QModelIndex TableGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if ((action != MovePageUp && action != MovePageDown) || !current.isValid())
        return QTableView::moveCursor(action, modifiers);
    const int shown = viewport()->visibleRegion().boundingRect().height();
    const int rows = std::max(1, shown / verticalHeader()->defaultSectionSize() - 1);
    const int row = std::clamp(current.row() + (action == MovePageDown ? rows : -rows), 0, m_table->rowCount() - 1);
    return m_table->index(row, current.column());
}

// The selected cells in reading order, one line per row and a tab between columns; the
// rectangle they span, with empty text where a cell in it is not selected.
QString TableGrid::selectedText() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    int top = selected.first().row(), bottom = top, leftmost = selected.first().column(), rightmost = leftmost;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        leftmost = std::min(leftmost, index.column());
        rightmost = std::max(rightmost, index.column());
    }
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = leftmost; column <= rightmost; ++column) {
            const QModelIndex index = m_table->index(row, column);
            cells.append(selectionModel()->isSelected(index) ? index.data().toString() : QString());
        }
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

void TableGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && hasFocus())
        showInScrollers(visualRect(current).translated(viewport()->pos()));
}

// The grid never scrolls itself: the scrollers around it (sideways in the tile, the
// conversation) bring the cell into view.
void TableGrid::showInScrollers(const QRect& area) {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* scroller = qobject_cast<QScrollArea*>(ancestor);
        if (!scroller || !scroller->widget() || !scroller->widget()->isAncestorOf(this))
            continue;
        const QRect inContent(mapTo(scroller->widget(), area.topLeft()), area.size());
        scroller->ensureVisible(inContent.center().x(), inContent.center().y(), area.width() / 2 + 8,
                                area.height() / 2 + 8);
    }
}
