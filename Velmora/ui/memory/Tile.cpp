/*
 * A framed box with one vertical column for content, which can also act as a button. setClickable
 * changes the cursor, focus policy and accessible role together with the flag. The key and mouse
 * handlers test that flag before emitting clicked and leave other input to QFrame.
 */
#include "ui/memory/Tile.h"

#include "ui/Accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

Tile::Tile(QWidget* parent, int padding, int spacing) : QFrame(parent), m_column(new QVBoxLayout(this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
    // A card, not a window's frame, for a screen reader.
    Accessibility::setRole(this, QAccessible::Grouping);
}

void Tile::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    Accessibility::setRole(this, clickable ? QAccessible::Button : QAccessible::Grouping);
}

void Tile::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_clickable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Tile::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, so dragging off the tile before letting
    // go calls the click off.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
