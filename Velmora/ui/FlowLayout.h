#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in lines like words: as many as fit the width on a line, the rest on
// the next ones, each line to the left or to the right. Never wider than it is given,
// unless a single item is.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    FlowLayout(QWidget* owner, int spacing, Qt::Alignment lineAlignment = Qt::AlignLeft);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Puts `widget` before the item at `index`, or last.
    void insertWidget(int index, QWidget* widget);
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& area) override;

private:
    // Places the items in `area` (only measures unless `place`) and returns the height used.
    int arrange(const QRect& area, bool place) const;

    QList<QLayoutItem*> m_items;
    Qt::Alignment m_lineAlignment;
};
