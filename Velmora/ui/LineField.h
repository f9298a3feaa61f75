#pragma once

#include <QLineEdit>

// A one-line text field that a screen reader announces when Tab reaches it. Qt selects the
// text of a line edit that Tab reaches while it takes the focus, and so tells a screen reader
// of the caret and the selection before it tells of the focus: Orca then follows the caret
// into the field without a word. Here the text is selected once the focus has been told.
class LineField : public QLineEdit {
    Q_OBJECT
public:
    explicit LineField(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
