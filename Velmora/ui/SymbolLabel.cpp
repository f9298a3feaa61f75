/*
 * Lays a symbol's picture and a text side by side. Colour and font are set once in the
 * constructor; setContent() then draws the symbol in that colour, as high as a line of the text.
 */
#include "ui/SymbolLabel.h"

#include "ui/Layouts.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(Look::TextStyle style, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)), m_text(new QLabel(this)), m_colour(colour) {
    auto* row = Layouts::row(this, 5);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    // Keeps Qt from taking markup in the text as formatting.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Look::font(style));
    Look::setForeground(m_text, colour);
}

void SymbolLabel::setContent(const QString& symbol, const QString& text) {
    m_symbolName = symbol;
    m_text->setText(text);
    const int size = QFontMetrics(m_text->font()).height();
    // The picture is made for the screen's pixel ratio at this moment.
    m_symbol->setPixmap(Symbols::pixmap(symbol, size, m_colour, devicePixelRatioF()));
}

QString SymbolLabel::text() const {
    return m_text->text();
}

// A wrapped text keeps its symbol beside the first line.
void SymbolLabel::setWrapping(bool wrap) {
    m_text->setWordWrap(wrap);
    layout()->setAlignment(m_symbol, wrap ? Qt::AlignTop : Qt::AlignVCenter);
}
