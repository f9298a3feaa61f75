/*
 * Keeps the full text beside the possibly shortened one that QLabel holds. Each resize elides anew
 * from the full text, so a label that grows again gets its letters back, and the size hint asks
 * for the full text's room whatever is shown.
 */
#include "ui/ElidedLabel.h"

#include <QFontMetrics>
#include <cmath>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_fullText(text) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    setText(text);
    updateGeometry();
    elide();
}

// Rounded up: a width rounded down would cut the last pixel of the text and elide it.
QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(metrics.horizontalAdvance(m_fullText))) + 1;
    return {width + 2 * margin(), int(std::ceil(metrics.height())) + 2 * margin()};
}

// Only four ellipses wide, so that a layout may squeeze the label far below its text.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 4, metrics.height() + 2 * margin()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown = QFontMetrics(font()).elidedText(m_fullText, Qt::ElideMiddle, contentsRect().width());
    // Setting the text asks the layout anew, so unchanged text is left alone.
    if (shown != text())
        setText(shown);
}
