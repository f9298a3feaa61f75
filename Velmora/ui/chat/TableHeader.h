#pragma once

#include <QHeaderView>

// The header row of a result table: each column's name in semibold over a divider that
// runs under the whole row. Not clickable: the table keeps the answer's order.
class TableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TableHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
