#include "ui/chat/PreviewLabel.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

namespace {
// Wide enough for a useful preview before the label knows its width.
constexpr int typicalWidth = 400;
}

PreviewLabel::PreviewLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), m_fullText(text.simplified()), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(linesFor(typicalWidth).join(u'\n'));
}

QStringList PreviewLabel::shownLines() const {
    return text().split(u'\n');
}

// As the lines are drawn: a character from a fallback font (a check mark) may make a line taller.
int PreviewLabel::heightForWidth(int width) const {
    const QString shown = linesFor(width).join(u'\n');
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::AlignLeft | Qt::AlignTop, shown).height()
        + 2 * margin();
}

QSize PreviewLabel::sizeHint() const {
    return {typicalWidth, heightForWidth(typicalWidth)};
}

QSize PreviewLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, fontMetrics().lineSpacing()};
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const QString shown = linesFor(contentsRect().width()).join(u'\n');
    if (shown != text())
        setText(shown);
}

// The first lines as the text wraps at the width; the last one shown takes the rest of the
// text, cut with "…" where it no longer fits.
QStringList PreviewLabel::linesFor(int width) const {
    width = std::max(width, 1);
    QTextLayout layout(m_fullText, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (int(lines.size()) == m_maxLines - 1) {
            const QString rest = m_fullText.mid(line.textStart());
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_fullText.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}
