/*
 * Checks tables in chat answers: column widths and row heights, scrolling, keyboard use, screen
 * reader access and copying. Some tests build a TableTile alone, while ShownTable puts one into a
 * MessageList in an active window, where the conversation around it does the scrolling. Events are
 * drained with settle() after a change, because layout and scrolling may follow only later. The
 * grid is as tall as its rows, so the tests ask what the surrounding view shows of it.
 */
#include "engine/ChatModel.h"
#include "support/UiLanguage.h"
#include "ui/ClearScroller.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/TableGrid.h"
#include "ui/chat/TableTile.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Cells can be worked out from the row number, which lets a test name the text it expects. Row
// 1000 holds "n1000", "21.03.2024" (1000 % 28 + 1) and "-100,00" (1000 % 900). Days stay within 1
// to 28.
TableData numbered(int rows) {
    TableData table{QStringLiteral("Buchungen"), {"Nr", "Datum", "Betrag"}, {}};
    for (int row = 0; row < rows; ++row)
        table.rows.append({QStringLiteral("n%1").arg(row), QStringLiteral("%1.03.2024").arg(row % 28 + 1),
                           QStringLiteral("-%1,00").arg(row % 900)});
    return table;
}

// Handling one event can post others, such as a resize that asks for a new layout, so several
// rounds are run. Work that waits for a timer needs a QTest::qWait besides.
void settle() {
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// Where the cell lies in the visible part of the conversation, or empty when it is not there.
QRect shownPart(const TableGrid& grid, const QModelIndex& index, const MessageList& list) {
    // visualRect() counts from the grid's viewport, which lies below the header. Adding the
    // viewport's position gives grid coordinates, which mapTo() can carry on to the list; the grid
    // must be a descendant of the list's viewport for that.
    const QRect cell = grid.visualRect(index).translated(grid.viewport()->pos());
    const QRect inList(grid.mapTo(list.viewport(), cell.topLeft()), cell.size());
    return inList.intersected(list.viewport()->rect());
}

struct ShownTable {
    ChatModel model;
    // The list is built on the model, so the model is declared first: it is constructed before the
    // list and destroyed after it.
    MessageList list{model};
    // Belongs to the row in the list. It stays null if the last row has no table, so tests check
    // it before use.
    TableTile* tile = nullptr;

    explicit ShownTable(const TableData& table) {
        ChatMessage answer(false, QStringLiteral("Hier:"));
        answer.table = table;
        model.setMessages({ChatMessage(true, QStringLiteral("Tabelle bitte")), answer});
        list.resize(700, 500);
        list.show();
        // A constructor cannot use ASSERT, which returns from the function, so a failure here is
        // recorded and the setup goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        // Keyboard focus takes effect only in an active window, and the keyboard test depends on
        // it.
        list.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
        // The list's scroll to the new answer ends first.
        QTest::qWait(500);
        settle();
        tile = list.rows().last()->findChild<TableTile*>();
    }
};

// An eight-column table showed five columns at every window width: a wide window shows all
// of them, a narrow one as many as fit, with the edge past which more lie faded.
TEST(TableTile, AWideTableTakesTheWidthOfTheWindow) {
    TableData wide{QStringLiteral("Pinguine"), {}, {}};
    for (const char* name : {"species", "island", "bill_length_mm", "bill_depth_mm", "flipper_length_mm",
                             "body_mass_g", "sex", "year"})
        wide.header.append(QString::fromLatin1(name));
    for (int row = 0; row < 5; ++row)
        wide.rows.append({QStringLiteral("Adelie"), QStringLiteral("Torgersen"), QStringLiteral("39.1"),
                          QStringLiteral("18.7"), QStringLiteral("181"), QStringLiteral("3750"), QStringLiteral("male"),
                          QStringLiteral("2007")});
    ShownTable shown(wide);
    ASSERT_NE(shown.tile, nullptr);
    TableGrid* grid = shown.tile->grid();
    // The header's length is the sum of all column widths, the measure for both window sizes
    // below.
    const int allColumns = grid->horizontalHeader()->length();
    auto* scroller = shown.tile->findChild<ClearScroller*>();
    ASSERT_NE(scroller, nullptr);
    // Column 7 is the last of eight. Its rightmost pixel, right - 1, is mapped into the scroller,
    // so a column cut off at the edge does not count as shown.
    const auto lastColumnShown = [&] {
        const int right = grid->columnViewportPosition(7) + grid->columnWidth(7);
        return grid->mapTo(scroller->viewport(), QPoint(right - 1, 0)).x() < scroller->viewport()->width();
    };

    // The extra 300 pixels leave room for what surrounds the tile in the list.
    shown.list.resize(allColumns + 300, 500);
    settle();
    QTest::qWait(50);
    settle();
    EXPECT_TRUE(lastColumnShown()) << "tile " << shown.tile->width() << " of " << allColumns;
    EXPECT_EQ(scroller->fadedEdges(), Qt::Edges());

    shown.list.resize(allColumns / 2, 500);
    settle();
    QTest::qWait(50);
    settle();
    EXPECT_FALSE(lastColumnShown());
    // The scroller still stands at its left end, so hidden columns lie only to the right and only
    // that edge may fade.
    EXPECT_EQ(scroller->fadedEdges(), Qt::RightEdge);
    EXPECT_LE(shown.tile->width(), allColumns / 2);
}

TEST(TableTile, ALongTableIsOneViewOverItsRowsNotAWidgetPerCell) {
    const TableData table = numbered(20000);
    // In a window of its own the tile would be a picture of all its rows.
    QScrollArea window;
    auto* tile = new TableTile(table);
    window.setWidget(tile);
    window.resize(600, 400);
    window.show();
    settle();
    // The table has 60,000 cells, so a bound of 40 widgets rules out one for each cell or row.
    EXPECT_LT(tile->findChildren<QWidget*>().size(), 40);
    TableGrid* grid = tile->grid();
    ASSERT_EQ(grid->model()->rowCount(), 20000);
    const int rowHeight = grid->rowHeight(0);
    EXPECT_GE(rowHeight, QFontMetrics(grid->font()).height());
    EXPECT_GE(grid->height(), 20000 * rowHeight) << "the conversation scrolls the whole table";
    // The position of the last row must lead back to the same row, even this far down.
    EXPECT_EQ(grid->rowAt(grid->rowViewportPosition(19999)), 19999);
    // cellText() counts the header as row 0, so row 20000 is the last data row, n19999.
    EXPECT_EQ(tile->cellText(20000, 0), QStringLiteral("n19999"));
}

TEST(TableTile, ColumnsTakeTheirWidestTextAndRowsTheirLines) {
    TableData table = numbered(3000);
    // The widest text sits far down, so measuring only the first rows would make the column too
    // narrow.
    table.rows[1700][1] = QStringLiteral("Kartenzahlung Bäckerei Kranz am Markt");
    table.rows[2][2] = QStringLiteral("oben\nmitte\nunten");
    const TableTile tile(table);
    const TableGrid* grid = tile.grid();
    EXPECT_GE(grid->columnWidth(1), QFontMetrics(grid->font()).horizontalAdvance(table.rows[1700][1]));
    EXPECT_LT(grid->columnWidth(0), grid->columnWidth(1));
    EXPECT_GE(grid->rowHeight(2), 3 * QFontMetrics(grid->font()).lineSpacing());
    // A cell with three lines raises only its own row; the row after it keeps the usual height.
    EXPECT_EQ(grid->rowHeight(3), grid->rowHeight(0));
}

TEST(TableTile, ScreenReadersReadEachCellWithItsColumnName) {
    const UiLanguage german(Lang::de);
    // The second row has one cell for two columns, and the empty title makes the accessible name
    // fall back to the general word for a table.
    const TableData table{QString(), {"Posten", "Betrag"}, {{"Miete", "950"}, {"Strom"}}};
    TableTile tile(table);
    tile.show();
    settle();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tile.grid());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::Table);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Tabelle"));
    QAccessibleTableInterface* cells = view->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 2);
    QAccessibleInterface* cell = cells->cellAt(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("950"));
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    // Qt makes the header cell anew on each call and keeps it nowhere: the cache takes it
    // over and drops it, or it leaks.
    const QAccessible::Id header = QAccessible::uniqueId(headers.first()) ? 0 : QAccessible::registerAccessibleInterface(headers.first());
    EXPECT_EQ(headers.first()->text(QAccessible::Name), QStringLiteral("Betrag"));
    if (header)
        QAccessible::deleteAccessibleInterface(header);
    EXPECT_EQ(cells->cellAt(1, 1)->text(QAccessible::Name), QString()) << "a short row ends in empty cells";
}

// The keyboard walks the cells; the conversation scrolls so that the current cell shows,
// and Tab goes on to what follows the table.
TEST(TableTile, TheConversationFollowsTheKeyboardThroughTheCells) {
    ShownTable shown(numbered(2000));
    ASSERT_NE(shown.tile, nullptr);
    TableGrid* grid = shown.tile->grid();
    grid->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(grid->currentIndex().isValid());

    // Ctrl+End goes to the last cell, far outside the 500 pixel window, so the list itself has to
    // scroll to it.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    const QModelIndex last = grid->currentIndex();
    EXPECT_EQ(last.row(), 1999);
    EXPECT_FALSE(shownPart(*grid, last, shown.list).isEmpty());

    QTest::keyClick(grid, Qt::Key_PageUp);
    settle();
    const int pageUp = grid->currentIndex().row();
    EXPECT_LT(pageUp, 1999);
    // The grid is as tall as the whole table, so a page measured by its own height would jump
    // across all 2000 rows. The step must follow the visible part of the list, fewer than 40 rows.
    EXPECT_GT(pageUp, 1999 - 40) << "a page is what the list shows";
    EXPECT_FALSE(shownPart(*grid, grid->currentIndex(), shown.list).isEmpty());

    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_FALSE(shownPart(*grid, grid->currentIndex(), shown.list).isEmpty());

    // Tab must leave the table here, although a Qt table view by default uses it to move to the
    // next cell.
    QTest::keyClick(grid, Qt::Key_Tab);
    settle();
    EXPECT_FALSE(grid->hasFocus());
}

TEST(TableTile, CopyTakesTheSelectedCellsAsTabSeparatedLines) {
    const TableData table{QString(), {"A", "B", "C"}, {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}}};
    TableTile tile(table);
    tile.show();
    settle();
    TableGrid* grid = tile.grid();
    grid->setFocus();
    const QAbstractItemModel* model = grid->model();
    // Selects rows 0 and 1 in columns 1 and 2, a block that touches neither the first column nor
    // the last row. The copy must hold these four cells alone, without the header.
    grid->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b1\tc1\nb2\tc2"));
}

}
