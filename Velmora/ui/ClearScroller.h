#pragma once

#include <QScrollArea>

class QGraphicsOpacityEffect;

// A frameless scroller without bars that lets what lies behind it show through. Content
// that overflows only sideways scrolls sideways with the wheel, and an edge past which more
// of it lies fades out, so that the hidden part is seen to be there. The keyboard never
// stops on the scroller itself, only on what it holds.
class ClearScroller : public QScrollArea {
    Q_OBJECT
public:
    // Which wheel turns scroll sideways: every one, or only a tilted wheel and Shift with
    // the wheel (where the ordinary wheel belongs to a list around the scroller).
    enum class SidewaysWheel { any, tiltOrShift };

    ClearScroller(QWidget* content, SidewaysWheel wheel, QWidget* parent);

    // Whether the edges fade at all: the fade paints through a picture of the whole content,
    // which a very tall content (a long table) cannot afford.
    void setFading(bool fading);

    // The left and right edges past which more of the content lies.
    Qt::Edges fadedEdges() const;

    // A content of its own fixed size (a table) asks for all its width.
    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool turnsSideways(const QWheelEvent& event) const;
    void syncFade();

    SidewaysWheel m_wheel;
    QGraphicsOpacityEffect* m_fade;
    bool m_fading = true;
};
