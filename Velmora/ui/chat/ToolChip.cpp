/*
 * Builds a one-line row from a log entry, whose symbol and text both come from MessageRow.
 */
#include "ui/chat/ToolChip.h"

#include "ui/ElidedLabel.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/Symbols.h"
#include "ui/chat/MessageRow.h"

#include <QHBoxLayout>
#include <QLabel>

ToolChip::ToolChip(const QString& entry, QWidget* parent)
    : QWidget(parent), m_symbol(MessageRow::icon(entry)), m_label(new ElidedLabel(MessageRow::chip(entry), this)) {
    const QFont font = Look::font(Look::TextStyle::caption2);
    auto* layout = Layouts::row(this, 4);
    auto* symbol = new QLabel(this);
    // The symbol is scaled to the caption font: a line height of 15 gives 13 pixels.
    const int size = QFontMetrics(font).height() - 2;
    symbol->setPixmap(Symbols::pixmap(m_symbol, size, Look::secondary(), devicePixelRatioF()));
    layout->addWidget(symbol);
    m_label->setFont(font);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Look::setForeground(m_label, Look::secondary());
    layout->addWidget(m_label, 1);
}

// The full text, even while the label shows a shortened one.
QString ToolChip::text() const {
    return m_label->fullText();
}
