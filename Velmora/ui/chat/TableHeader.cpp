/*
 * Paints a header row of plain text above a thin line. sizeHint reserves the height for both,
 * paintSection keeps each name in the upper part, and paintEvent draws the line once over the
 * finished sections, so all three must count with the same gaps.
 */
#include "ui/chat/TableHeader.h"

#include "ui/Look.h"

#include <QPainter>

namespace {
// Below the names: the row's spacing, the divider, and the spacing above the first row.
constexpr int textGap = 3;
constexpr int dividerGap = 3;
}

TableHeader::TableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFont(Look::font(Look::TextStyle::callout, QFont::DemiBold));
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    viewport()->setAutoFillBackground(false);
}

QSize TableHeader::sizeHint() const {
    // With a font 16 pixels high: 16 + 6 for the text area, 1 for the line, 3 below it, 26 in all.
    return {QHeaderView::sizeHint().width(), fontMetrics().height() + 2 * textGap + 1 + dividerGap};
}

void TableHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(Look::tertiary());
    // Counted from the bottom: at height 26 this is 22, the first pixel under the 22-pixel text
    // area.
    const int y = viewport()->height() - 1 - dividerGap;
    // Subtracting the scroll offset ends the line at the last column's right edge.
    painter.drawLine(0, y, length() - offset(), y);
}

// Plain text where the cells' text starts, no button look.
void TableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect textArea(rect.left() + margin, rect.top(), rect.width() - margin, fontMetrics().height() + 2 * textGap);
    painter->save();
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::Text));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
