#include "ui/chat/MessageField.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <algorithm>

MessageField::MessageField(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QWidget::updateGeometry);
}

QSize MessageField::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), heightFor(visibleLines())};
}

QSize MessageField::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(1)};
}

void MessageField::showText(const QString& text) {
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void MessageField::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The plain-text layout measures its height in lines, wrapped lines included.
int MessageField::visibleLines() const {
    const int lines = qRound(document()->documentLayout()->documentSize().height());
    return std::clamp(lines, 1, maxLines);
}

int MessageField::heightFor(int lines) const {
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()
        + 2 * int(document()->documentMargin()) + 2;
}
