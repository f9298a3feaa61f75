/*
 * Takes the focus from Tab, Backtab or a shortcut in two steps: first without selecting, then
 * selecting from the event loop.
 */
#include "ui/LineField.h"

#include <QFocusEvent>
#include <QTimer>

LineField::LineField(QWidget* parent) : QLineEdit(parent) {}

void LineField::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // QLineEdit selects by the reason, so a copy with a neutral reason goes on.
    QFocusEvent withoutSelecting(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&withoutSelecting);
    // The focus is told once this event has been handled.
    QTimer::singleShot(0, this, [this] {
        // By now the focus may have moved on, or a selection may have been made that should stay.
        if (hasFocus() && !hasSelectedText())
            selectAll();
    });
}
