#pragma once

#include "ui/Surface.h"

class ChatMessage;
class QLabel;
class TextView;

// The speech bubble of a message: the text (Markdown for answers), or, while an answer is
// being prepared, a spinner with its status line. The corner at the author's avatar is
// the sharp one.
class Bubble : public Surface {
    Q_OBJECT
public:
    explicit Bubble(const ChatMessage& message, QWidget* parent = nullptr);

    // The text as the bubble shows it, without formatting.
    QString shownText() const;

signals:
    // No program on the computer took a clicked link; the text says so.
    void linkFailed(const QString& message);

private:
    void showWorking(const ChatMessage& message);
    void showText(const ChatMessage& message);

    QLabel* m_status = nullptr;  // while working
    TextView* m_text = nullptr;
};
