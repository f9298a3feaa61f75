/*
 * Ties the field's height to its text: a change of the document's size or of the field's width
 * makes the layout ask for the size hint again, which counts the wrapped lines and turns them into
 * a height. The count is held between the least and the most lines; beyond the most, the scroll
 * bar takes over.
 */
#include "ui/GrowingTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <algorithm>
#include <climits>

GrowingTextField::GrowingTextField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(maxLines) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab leaves the field for the next control: a tab character is never wanted here.
    setTabChangesFocus(true);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QWidget::updateGeometry);
}

QSize GrowingTextField::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), heightFor(visibleLines())};
}

QSize GrowingTextField::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(m_minLines)};
}

void GrowingTextField::showText(const QString& text) {
    // Setting even the same text would move the cursor and drop the undo history.
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

// Measured from the text at the field's width, wrapped lines included: the plain-text
// layout lays out only what it has painted.
int GrowingTextField::visibleLines() const {
    const int width = viewport()->width() - 2 * int(document()->documentMargin());
    // Before the field has a usable width, no wrapping can be measured.
    if (width <= 0)
        return m_minLines;
    // The space stands in for an empty text, so that it measures as a line.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap,
                                                    toPlainText().isEmpty() ? QStringLiteral(" ") : toPlainText());
    // Rounded up to whole lines: with a line spacing of 20, a height of 40 gives 2 and 41 gives 3.
    const int lines = (bounds.height() + fontMetrics().lineSpacing() - 1) / fontMetrics().lineSpacing();
    return std::clamp(lines, m_minLines, m_maxLines);
}

void GrowingTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // Only the width changes the wrapping. A change of height is mostly the answer to the last
    // request and needs no new one.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

int GrowingTextField::heightFor(int lines) const {
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()
        + 2 * int(document()->documentMargin()) + 2;
}
