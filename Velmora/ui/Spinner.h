#pragma once

#include <QWidget>

class QVariantAnimation;

// A small turning arc that shows that work is going on.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 14, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
};
