#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

// What a screen reader finds in a text view that is read, not edited (an answer, a
// translation): Qt shows such a view as a label, which Orca reads by its name alone. Here it
// is read-only text, read by its content and walked with the caret. The message field is the
// same text, editable; a screen reader asking either for its text is noted
// (ScreenReaderQueries).
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    // `view` is a QTextEdit or a QPlainTextEdit.
    explicit TextAccessible(QAbstractScrollArea* view);

    // Makes every TextView and MessageField show so; later calls change nothing.
    static void install();

    QAccessible::State state() const override;
    using QAccessibleWidget::text;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QAbstractScrollArea* view() const;
    bool readOnly() const;
    void noteQuery() const;
};
