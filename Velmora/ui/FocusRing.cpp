/*
 * Watches the events of the whole application and keeps one ring around the widget with the
 * keyboard focus. Focus events choose the target, key and pointer presses decide whether the ring
 * may show, and moves, resizes, shows and hides of the target or its ancestors shift it. All of
 * these lead to `place`, which checks every condition afresh and creates, moves or hides the
 * overlay.
 */
#include "ui/FocusRing.h"

#include "ui/Look.h"
#include "ui/theme/Palette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {
constexpr int largestRadius = 18;
constexpr int reach = FocusRing::reach;

FocusRing* instance = nullptr;

// The painted ring; it takes no input and never the focus.
class Overlay : public QWidget {
public:
    explicit Overlay(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // The ring around `around` (in this widget's parent), cut to `visible`.
    void surround(const QRect& around, const QRect& visible) {
        m_ring = around.adjusted(-reach, -reach, reach, reach);
        // Half the shorter side, at most 18, plus the reach of 5: a 24 by 24 button gets 17, half
        // of its 34 wide ring and so a circle, while a 200 by 60 field gets 23.
        m_radius = std::min({around.width(), around.height(), 2 * largestRadius}) / 2 + reach;
        const QRect shown = m_ring & visible;
        setGeometry(shown);
        m_offset = shown.topLeft();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring is kept in the window's coordinates, but the widget starts where the visible
        // part of it does. Shifting back leaves a ring that is cut off in its place instead of
        // squeezing it into view.
        painter.translate(-m_offset);
        painter.setBrush(Qt::NoBrush);
        stroke(painter, FocusRing::halo(), 0);
        stroke(painter, FocusRing::ink(), FocusRing::band);
    }

private:
    // One band of the ring, `inset` from its outer edge.
    void stroke(QPainter& painter, const QColor& colour, int inset) {
        painter.setPen(QPen(colour, FocusRing::band));
        // A pen paints to both sides of its path, so the path runs through the band's middle: at 1
        // for the halo, covering 0 to 2, and at 3 for the ink, covering 2 to 4. The last pixel of
        // the reach stays free as the gap.
        const qreal middle = inset + FocusRing::band / 2.0;
        painter.drawRoundedRect(QRectF(m_ring).adjusted(middle, middle, -middle, -middle), m_radius - middle,
                                m_radius - middle);
    }

    QRect m_ring;
    QPoint m_offset;
    int m_radius = 0;
};

bool inPopup(const QWidget* widget) {
    return widget->window()->windowType() == Qt::Popup;
}

// What the scroll areas around the widget show of the window, in the window's coordinates.
QRect visiblePart(const QWidget* widget) {
    const QWidget* window = widget->window();
    QRect visible = window->rect();
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && ancestor != window;
         ancestor = ancestor->parentWidget()) {
        // Only a viewport cuts off what it holds, and it is known by its parent being the scroll
        // area. Nested scroll areas each narrow the rectangle further.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(ancestor->parentWidget());
        if (area && area->viewport() == ancestor)
            visible &= QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
    }
    return visible;
}
}

FocusRing::FocusRing() : QObject(qApp) {
    qApp->installEventFilter(this);
    // The colours are read while painting, so a repaint is enough to follow the theme.
    Palette::onThemeChange(this, [this] {
        if (m_overlay)
            m_overlay->update();
    });
}

void FocusRing::install() {
    if (!instance)
        instance = new FocusRing;
}

QWidget* FocusRing::ringedWidget() {
    if (!instance || !instance->m_overlay || instance->m_overlay->isHidden())
        return nullptr;
    return instance->m_target;
}

QColor FocusRing::ink() {
    return Look::text();
}

QColor FocusRing::halo() {
    return QApplication::palette().color(QPalette::Window);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A modifier alone is no keyboard use: it may be held for a click.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            setByKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        setByKeyboard(false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            follow(static_cast<QWidget*>(watched));
        break;
    case QEvent::FocusOut:
        // Queued, because the next focus widget is settled only after this event. If nothing takes
        // the focus, the target becomes null and the ring hides.
        if (watched == m_target)
            QMetaObject::invokeMethod(this, [this] { follow(QApplication::focusWidget()); }, Qt::QueuedConnection);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // Scrolling moves an ancestor and not the target itself, so ancestors count as well. The
        // overlay is neither, so placing it does not lead back here.
        if (m_target && watched->isWidgetType()
            && (watched == m_target || static_cast<QWidget*>(watched)->isAncestorOf(m_target)))
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::follow(QWidget* target) {
    if (target == m_overlay)
        return;
    m_target = target;
    place();
}

void FocusRing::setByKeyboard(bool byKeyboard) {
    if (m_byKeyboard == byKeyboard)
        return;
    m_byKeyboard = byKeyboard;
    place();
}

void FocusRing::place() {
    const bool shown = m_byKeyboard && m_target && m_target->hasFocus() && m_target->isVisible() && !inPopup(m_target);
    if (!shown) {
        if (m_overlay)
            m_overlay->hide();
        return;
    }
    QWidget* window = m_target->window();
    // A child widget cannot show in another window, so a target in a new window needs a new
    // overlay. The old one may already be gone with its window, which the QPointer tells.
    if (!m_overlay || m_overlay->parentWidget() != window) {
        delete m_overlay;
        m_overlay = new Overlay(window);
    }
    const QRect around(m_target->mapTo(window, QPoint(0, 0)), m_target->size());
    static_cast<Overlay*>(m_overlay.data())->surround(around, visiblePart(m_target));
    m_overlay->show();
    // Siblings created or raised since would otherwise cover the ring.
    m_overlay->raise();
}
