#pragma once

#include <QPlainTextEdit>

// A text field that takes the height of its lines, between a least and a most number of
// lines, and scrolls beyond that; its width follows the layout. Tab moves the focus on.
class GrowingTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextField(int minLines, int maxLines, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Replaces the text unless it already reads so, leaving the cursor at the end.
    void showText(const QString& text);
    int visibleLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int heightFor(int lines) const;

    int m_minLines;
    int m_maxLines;
};
