/*
 * Serves a table it owns as a flat, read-only model: the header fixes the column count, and text
 * is looked up on request. The table is set once in the constructor and no method changes it, so
 * no change signals are needed.
 */
#include "ui/chat/TableModel.h"

TableModel::TableModel(TableData table, QObject* parent) : QAbstractTableModel(parent), m_table(std::move(table)) {}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.header.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // value() gives an empty string past the end of a short row, where at() would assert.
        return m_table.rows.at(index.row()).value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.header.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_table.header.at(section);
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString TableModel::cellText(int row, int column) const {
    // The header shifts the rows by one: with 3 data rows, 0 to 3 are valid and row 3 reads
    // rows.at(2).
    if (row < 0 || row > m_table.rows.size() || column < 0 || column >= m_table.header.size())
        return {};
    return row == 0 ? m_table.header.at(column) : m_table.rows.at(row - 1).value(column);
}
