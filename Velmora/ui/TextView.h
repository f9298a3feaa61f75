#pragma once

#include <QTextBrowser>
#include <memory>

// Text that takes the width it needs up to the room it gets, wraps when it gets less, and
// is always exactly as tall as its text at the width it is given: the body of bubbles and
// message lines. The text can be selected; a click on a link reports the link and opens
// nothing by itself.
class TextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Shows the document, which the view takes over.
    void showDocument(QTextDocument* document);
    // Shows the document of the text shown with more at its end (a streaming answer's next
    // snapshot): a text that already wraps keeps wrapping, and its unwrapped width is not
    // measured again.
    void showGrownDocument(QTextDocument* document);
    void showPlainText(const QString& text);
    // Room around the text inside the view (none by default).
    void setTextMargin(int margin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void take(QTextDocument* document);
    QObject* editor() const;
    void measure();
    int heightFor(int textWidth) const;
    int frameWidth() const;

    QTextDocument* m_shown = nullptr;
    // A copy of the shown text, made when a layout asks about another width than the
    // view's: the shown document keeps the width of the view.
    mutable std::unique_ptr<QTextDocument> m_measured;
    int m_margin = 0;
    int m_naturalWidth = 0;
    int m_unwrappedHeight = 0;  // at the natural width; unknown (0) for a grown text that wraps
    mutable int m_lastWidth = -1;
    mutable int m_lastHeight = 0;
};
