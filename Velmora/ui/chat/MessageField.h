#pragma once

#include <QPlainTextEdit>

// The message being written: grows from one to six lines, then scrolls. Return submits;
// Shift+Return starts a new line.
class MessageField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 6;

    explicit MessageField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Replaces the text unless it already reads so, leaving the cursor at the end.
    void showText(const QString& text);

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int visibleLines() const;
    int heightFor(int lines) const;
};
