/*
 * Breaks a row of items into lines in a single routine, `arrange`, which measures for
 * `heightForWidth` and places for `setGeometry`, so that both come to the same line breaks for the
 * same width. Items that report themselves empty, such as hidden widgets, take no room. The layout
 * owns its items and deletes them with itself.
 */
#include "ui/FlowLayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* owner, int spacing, Qt::Alignment lineAlignment)
    : QLayout(owner), m_lineAlignment(lineAlignment) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

void FlowLayout::insertWidget(int index, QWidget* widget) {
    // Makes the widget a child of the layout's owner; the item created next does not own it.
    addChildWidget(widget);
    m_items.insert(std::clamp(index, 0, count()), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return m_items.value(index);
}

// The caller owns the item taken out. An index out of range gives null, which ends the usual loop
// that empties a layout.
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::count() const {
    return int(m_items.size());
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return arrange(QRect(0, 0, width, 0).marginsRemoved(margins), false) + margins.top() + margins.bottom();
}

// As narrow as its widest item, at its least.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size.grownBy(contentsMargins());
}

// All on one line.
QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return QSize(width, height).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& area) {
    QLayout::setGeometry(area);
    arrange(area.marginsRemoved(contentsMargins()), true);
}

int FlowLayout::arrange(const QRect& area, bool place) const {
    int y = area.y();
    int lineHeight = 0;
    QList<std::pair<QLayoutItem*, QSize>> line;
    const auto finishLine = [&] {
        // Starts one gap below zero, as each item adds a gap: widths 30 and 40 with spacing 6 give
        // -6 + 36 + 46 = 76.
        int used = -spacing();
        for (const auto& [item, size] : line)
            used += spacing() + size.width();
        int x = area.x() + ((m_lineAlignment & Qt::AlignRight) ? std::max(0, area.width() - used) : 0);
        for (const auto& [item, size] : line) {
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
            x += size.width() + spacing();
        }
        y += lineHeight + spacing();
        line.clear();
        lineHeight = 0;
    };
    int lineWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size(std::min(item->sizeHint().width(), area.width()), item->sizeHint().height());
        // The gap counts too: in a width of 100 with spacing 6, an item of 34 still fits after one
        // of 60, while 35 starts a new line.
        if (!line.isEmpty() && lineWidth + spacing() + size.width() > area.width()) {
            finishLine();
            lineWidth = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : spacing()) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append({item, size});
    }
    if (!line.isEmpty())
        finishLine();
    // The last line added a gap below itself, which is taken off: two lines of 20 with spacing 6
    // end at y = 52 and use 46. Without items the difference is negative, hence the zero.
    return std::max(0, y - spacing() - area.y());
}
