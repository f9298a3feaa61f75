#pragma once

#include "ui/Surface.h"

#include <memory>

class ChatMessage;
class QLabel;
class QTextDocument;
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
    // The view of the text; null while the message is being prepared.
    TextView* textView() const { return m_text; }
    // Shows the grown text of the same message in place, as a streaming answer's snapshots
    // come; false when the bubble shows no text (the message is being prepared).
    bool showNewText(const ChatMessage& message);
    // Shows the message's text in place, whatever changed in it: the view, and the keyboard
    // and caret in it, stay; a message being prepared shows its new status in place. False
    // when the bubble cannot show the message (one is being prepared, the other not).
    bool showChangedText(const ChatMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // No program on the computer took a clicked link; the text says so.
    void linkFailed(const QString& message);

private:
    void showWorking(const ChatMessage& message);
    void showText(const ChatMessage& message);
    void describe(const ChatMessage& message);
    static std::unique_ptr<QTextDocument> rendered(const ChatMessage& message);

    QLabel* m_status = nullptr;  // while working
    TextView* m_text = nullptr;
    QString m_source;  // the message text shown
};
