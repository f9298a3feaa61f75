#pragma once

#include "ui/GrowingTextField.h"

// The message being written: grows from one to six lines, then scrolls. Return submits;
// Shift+Return starts a new line.
class MessageField : public GrowingTextField {
    Q_OBJECT
public:
    static constexpr int maxLines = 6;

    explicit MessageField(QWidget* parent = nullptr);

signals:
    void submitted();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
