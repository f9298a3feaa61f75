#pragma once

#include "engine/ChatMessage.h"

#include <QFont>
#include <QList>

// How tall the row of a message will be, guessed without building it: the text's lines at
// the average character width of its font, and a typical height for each part below the
// bubble. Worked out once per message, so that asking for another width costs nothing.
class RowEstimate {
public:
    // `font` is the font of the bubble's text.
    RowEstimate(const ChatMessage& message, const QFont& font);

    // The height of the row at the row's width.
    int height(int width) const;

private:
    int textLines(int textWidth) const;

    QList<qsizetype> m_paragraphLengths;  // in characters
    int m_charWidth;
    int m_lineSpacing;
    int m_aroundText;  // everything in the row but the text's lines
    bool m_wraps;      // a working message shows one line of status
};
