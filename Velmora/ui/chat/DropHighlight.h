#pragma once

#include <QWidget>

// Drawn over the chat while files are dragged over it: a dashed frame with "Drop file
// here". It lets every click and drop through to the chat below.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    explicit DropHighlight(QWidget* parent);

    static QString text();

protected:
    void paintEvent(QPaintEvent* event) override;
};
