/*
 * Strips the text field of frame, fill and margin so that its surroundings show through, and turns
 * Return into a signal instead of a line break.
 */
#include "ui/chat/MessageField.h"

#include "ui/Look.h"
#include "ui/TextAccessible.h"

#include <QKeyEvent>

MessageField::MessageField(QWidget* parent) : GrowingTextField(1, maxLines, parent) {
    TextAccessible::install();
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    Look::setReadablePlaceholder(this);
}

// The placeholder's ink follows a change between the light and the dark palette.
void MessageField::changeEvent(QEvent* event) {
    GrowingTextField::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        Look::setReadablePlaceholder(this);
}

void MessageField::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Shift is tested, so Ctrl+Return and the keypad's Enter submit as well. Returning early
    // keeps the line break out of the text.
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
