#pragma once

#include <QTextBrowser>

// Text that takes the width it needs up to the room it gets, wraps when it gets less, and
// is always exactly as tall as its text: the body of bubbles and message lines. The text
// can be selected; a click on a link reports the link and opens nothing by itself.
class TextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    // Shows the document, which the view takes over.
    void showDocument(QTextDocument* document);
    void showPlainText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    int heightFor(int width) const;
    int frameWidth() const;

    QTextDocument* m_shown = nullptr;
    int m_naturalWidth = 0;
};
