/*
 * Paints a fixed-size round badge in two layers, first the disc and then a centred symbol, with
 * m_isUser choosing the fill, the symbol and its ink.
 */
#include "ui/chat/Avatar.h"

#include "ui/theme/Palette.h"
#include "ui/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

Avatar::Avatar(bool isUser, int size, QWidget* parent) : QWidget(parent), m_isUser(isUser), m_size(size) {
    setFixedSize(size, size);
}

QString Avatar::symbol() const {
    return m_isUser ? QStringLiteral("person.fill") : QStringLiteral("sparkles");
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc = rect();
    if (m_isUser) {
        painter.setBrush(Palette::aiBubble());
    } else {
        const QList<QColor> colours = Palette::aiGradient();
        QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
        // Only the ends of the list are used, so it must hold at least one colour; those between
        // are not drawn.
        gradient.setColorAt(0, colours.first());
        gradient.setColorAt(1, colours.last());
        painter.setBrush(gradient);
    }
    painter.drawEllipse(disc);

    const int glyph = qRound(symbolSize());
    const QColor ink = m_isUser ? palette().color(QPalette::WindowText) : QColor(Qt::white);
    const QPixmap pixmap = Symbols::pixmap(symbol(), glyph, ink, devicePixelRatioF());
    // Size 30 gives a glyph of 14 and a corner at 8, 8. Dividing by 2.0 keeps the half pixel when
    // the difference is odd.
    const QPointF corner((width() - glyph) / 2.0, (height() - glyph) / 2.0);
    painter.drawPixmap(corner, pixmap);
}
