#include "ui/ClearScroller.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr int fadeWidth = 28;
// One notch of a wheel (120 eighths of a degree) moves this many pixels per scrolled line.
constexpr int pixelsPerLine = 20;
constexpr int eighthsPerNotch = 120;

// The larger of the two turns; a tilt to the left and a turn away both move towards the start.
int dominant(const QPoint& delta) {
    return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
}
}

ClearScroller::ClearScroller(QWidget* content, SidewaysWheel wheel, QWidget* parent)
    : QScrollArea(parent), m_wheel(wheel), m_fade(new QGraphicsOpacityEffect(this)) {
    setFrameShape(QFrame::NoFrame);
    // No stop of its own, which a screen reader could only call a nameless filler: what it
    // holds takes the keyboard, and the scroller brings it into view.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // After setWidget, which turns the filling on.
    content->setAutoFillBackground(false);
    // Off while nothing lies beyond: the effect paints through a picture of the scroller.
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ClearScroller::syncFade);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ClearScroller::syncFade);
}

void ClearScroller::setFading(bool fading) {
    m_fading = fading;
    syncFade();
}

Qt::Edges ClearScroller::fadedEdges() const {
    const QScrollBar* bar = horizontalScrollBar();
    Qt::Edges edges;
    if (bar->value() > bar->minimum())
        edges |= Qt::LeftEdge;
    if (bar->value() < bar->maximum())
        edges |= Qt::RightEdge;
    return edges;
}

// QScrollArea caps its hint at the width of 36 lines of text, so a wide table kept that width
// in every window: it takes the room there is, and scrolls and fades only when that is less.
QSize ClearScroller::sizeHint() const {
    if (widgetResizable() || !widget())
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->size() + QSize(frame, frame);
}

bool ClearScroller::turnsSideways(const QWheelEvent& event) const {
    if (m_wheel == SidewaysWheel::any || event.modifiers().testFlag(Qt::ShiftModifier))
        return true;
    return std::abs(event.angleDelta().x()) > std::abs(event.angleDelta().y());
}

// Content taller than the scroller keeps the wheel for its own way. At the end, the turn
// goes on to the widgets around it.
void ClearScroller::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    if (verticalScrollBar()->maximum() > 0 || bar->maximum() == 0 || !turnsSideways(*event)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const int pixels = event->pixelDelta().isNull()
        ? dominant(event->angleDelta()) * QApplication::wheelScrollLines() * pixelsPerLine / eighthsPerNotch
        : dominant(event->pixelDelta());
    const int before = bar->value();
    bar->setValue(before - pixels);
    event->setAccepted(bar->value() != before);
}

void ClearScroller::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    syncFade();
}

// The content melts into what lies behind at each edge it goes on past.
void ClearScroller::syncFade() {
    const Qt::Edges edges = m_fading ? fadedEdges() : Qt::Edges();
    m_fade->setEnabled(edges != Qt::Edges());
    if (edges == Qt::Edges() || width() <= 0)
        return;
    const qreal fade = std::min(0.5, qreal(fadeWidth) / width());
    QLinearGradient mask(0, 0, width(), 0);
    mask.setColorAt(0, edges.testFlag(Qt::LeftEdge) ? Qt::transparent : Qt::black);
    mask.setColorAt(fade, Qt::black);
    mask.setColorAt(1 - fade, Qt::black);
    mask.setColorAt(1, edges.testFlag(Qt::RightEdge) ? Qt::transparent : Qt::black);
    m_fade->setOpacityMask(mask);
}
