#include "ui/GrowingTextField.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>

GrowingTextField::GrowingTextField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(maxLines) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

// The plain-text layout measures its height in lines, wrapped lines included.
int GrowingTextField::visibleLines() const {
    const int lines = qRound(document()->documentLayout()->documentSize().height());
    return std::clamp(lines, m_minLines, m_maxLines);
}

int GrowingTextField::heightFor(int lines) const {
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()
        + 2 * int(document()->documentMargin()) + 2;
}
