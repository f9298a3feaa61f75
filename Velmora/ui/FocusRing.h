#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A ring around the widget that holds the keyboard focus, shown from a key press on and
// hidden from a mouse press on: the style's own focus frame is a faint line, and the round
// buttons draw none. One for the application; the ring is a widget of its own laid over
// the focused widget's window.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Starts the ring for the whole application; later calls change nothing.
    static void install();
    // The widget the ring is drawn around now, if any.
    static QWidget* ringedWidget();
    // The ring is the text's ink inside a band of the window's colour: whatever lies around,
    // the one or the other stands out at least 3:1.
    static QColor ink();
    static QColor halo();

    // The width of each of the two bands.
    static constexpr int band = 2;
    // Room between the widget's edge and the ring.
    static constexpr int gap = 1;
    static constexpr int reach = gap + 2 * band;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void follow(QWidget* target);
    void setByKeyboard(bool byKeyboard);
    void place();

    QPointer<QWidget> m_target;
    // The drawing widget, a child of the target's window (gone with that window).
    QPointer<QWidget> m_overlay;
    bool m_byKeyboard = false;
};
