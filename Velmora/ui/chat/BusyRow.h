#pragma once

#include "ui/Surface.h"

class QLabel;
class QToolButton;

// A capsule in the input bar that shows that work is going on: a turning arc, what is being
// done, and Cancel. Frosted like the chips beside it, so its small text reads on any backdrop.
class BusyRow : public Surface {
    Q_OBJECT
public:
    // The names let tests and the screen-reader tell the rows apart.
    BusyRow(const QString& labelName, const QString& cancelName, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    // A line after the label that says what waits for the work; empty hides it.
    QLabel* note() const { return m_note; }
    void setNote(const QString& note);
    QToolButton* cancelButton() const { return m_cancel; }
    // What is being done, beside Cancel in the UI language of the moment.
    void setText(const QString& text);

signals:
    void cancelled();

private:
    QLabel* m_label;
    QLabel* m_note;
    QToolButton* m_cancel;
};
