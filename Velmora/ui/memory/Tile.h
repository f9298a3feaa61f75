#pragma once

#include <QFrame>

class QVBoxLayout;

// A framed card of the memory screens. A clickable tile works like a link: a click
// anywhere on it, or Return or Space while it has the focus, emits `clicked`.
class Tile : public QFrame {
    Q_OBJECT
public:
    explicit Tile(QWidget* parent = nullptr, int padding = 16, int spacing = 10);

    QVBoxLayout* column() const { return m_column; }
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* m_column;
    bool m_clickable = false;
};
