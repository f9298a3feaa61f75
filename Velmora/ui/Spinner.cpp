/*
 * Draws three quarters of a ring that turns once every 900 ms without end: each new angle from the
 * animation asks for a repaint, and paintEvent() reads the angle back.
 */
#include "ui/Spinner.h"

#include "ui/Look.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent), m_turn(new QVariantAnimation(this)) {
    setFixedSize(size, size);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_turn->start();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eighth of the width, but at least 1.5: a width of 14 gives 1.75.
    const qreal pen = std::max(1.5, width() / 8.0);
    painter.setPen(QPen(Look::secondary(), pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, -m_turn->currentValue().toInt() * 16, 270 * 16);
}
