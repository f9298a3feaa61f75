#pragma once

#include "documents/TableData.h"

#include <QAbstractTableModel>

// A result table as rows for a view, which asks only for the cells it shows. Each row has
// as many cells as the header has columns: a short row ends in empty cells, and values
// beyond the header are not shown.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(TableData table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of the cell; row 0 is the header, data rows follow.
    QString cellText(int row, int column) const;
    const TableData& table() const { return m_table; }

private:
    TableData m_table;
};
