#include "ui/chat/RowEstimate.h"

#include "ui/Look.h"
#include "ui/chat/GeneratedImageView.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/PhotoThumb.h"

#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr int bubblePadding = 12;        // above and below the text
constexpr int bubbleSides = 16;          // left and right of the text
constexpr int workingPadding = 10;       // above and below the status of a working message
constexpr int chipPadding = 8;           // above and below the text of a file chip
constexpr int chipButtonRoom = 10;       // a file chip's buttons are taller than its text
constexpr int suggestionPadding = 6;     // above and below the core-knowledge suggestion
constexpr int headerButtonRoom = 8;      // the read-aloud and export buttons round their icon
constexpr int tablePadding = 12;
constexpr int tableRowSpacing = 6;
constexpr int imageShareLine = 28;       // the share button under a generated image
constexpr int narrowestText = 40;

int lineHeight(Look::TextStyle style) {
    return QFontMetrics(Look::font(style)).height();
}

int headerHeight(const ChatMessage& message) {
    const bool hasButtons = !message.isUser() && !message.working && !message.text.isEmpty();
    return lineHeight(Look::TextStyle::caption) + (hasButtons ? headerButtonRoom : 0);
}

// What the message carries besides its header and bubble, each part without the spacing
// above it.
QList<int> otherParts(const ChatMessage& message) {
    QList<int> parts;
    if (!message.attachments.isEmpty())
        parts.append(lineHeight(Look::TextStyle::caption) + 2 * 5);
    if (message.table) {
        const int rows = int(message.table->rows.size()) + 1;
        parts.append(2 * tablePadding + rows * (lineHeight(Look::TextStyle::callout) + tableRowSpacing));
    }
    if (!message.photoIDs.isEmpty())
        parts.append(PhotoThumb::side);
    for (qsizetype i = 0; i < message.imageData.size(); ++i)
        parts.append(GeneratedImageView::largest + imageShareLine);
    if (!message.files.isEmpty())
        parts.append(int(message.files.size()) * (lineHeight(Look::TextStyle::callout) + 2 * chipPadding + chipButtonRoom));
    if (!message.coreSuggestions.isEmpty())
        parts.append(lineHeight(Look::TextStyle::caption) + 2 * suggestionPadding);
    if (!message.isUser() && !message.tools.isEmpty())
        parts.append(int(message.tools.size()) * (lineHeight(Look::TextStyle::caption2) + 2));
    if (message.note)
        parts.append(lineHeight(Look::TextStyle::caption2));
    return parts;
}
}

RowEstimate::RowEstimate(const ChatMessage& message, const QFont& font)
    : m_charWidth(std::max(1, QFontMetrics(font).averageCharWidth())),
      m_lineSpacing(QFontMetrics(font).lineSpacing()),
      m_wraps(!message.working) {
    for (const QStringView paragraph : QStringView(message.text).split(u'\n'))
        m_paragraphLengths.append(paragraph.size());
    m_aroundText = headerHeight(message) + MessageRow::columnSpacing
        + 2 * (message.working ? workingPadding : bubblePadding);
    for (const int part : otherParts(message))
        m_aroundText += MessageRow::columnSpacing + part;
}

int RowEstimate::height(int width) const {
    const int textWidth = width - MessageRow::avatarSize - MessageRow::avatarSpacing - MessageRow::sideRoom
        - 2 * bubbleSides;
    const int lines = m_wraps ? textLines(std::max(narrowestText, textWidth)) : 1;
    return std::max(m_aroundText + lines * m_lineSpacing, int(MessageRow::avatarSize));
}

// Each paragraph wraps into as many lines as its characters need at their average width.
int RowEstimate::textLines(int textWidth) const {
    const qsizetype perLine = std::max(1, textWidth / m_charWidth);
    qsizetype lines = 0;
    for (const qsizetype length : m_paragraphLengths)
        lines += std::max<qsizetype>(1, (length + perLine - 1) / perLine);
    return int(lines);
}
