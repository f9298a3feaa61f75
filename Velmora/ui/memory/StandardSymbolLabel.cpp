#include "ui/memory/StandardSymbolLabel.h"

StandardSymbolLabel::StandardSymbolLabel(QStyle::StandardPixmap symbol, int size, QWidget* parent)
    : QLabel(parent), m_symbol(symbol), m_size(size) {
    // Holds the icon's place before it is drawn, so the row does not move when it is.
    setMinimumSize(size, size);
}

void StandardSymbolLabel::showEvent(QShowEvent* event) {
    if (pixmap().isNull())
        setPixmap(style()->standardIcon(m_symbol).pixmap(m_size, m_size));
    QLabel::showEvent(event);
}
