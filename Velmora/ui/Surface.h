#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// A filled shape behind the widgets laid out in it: a rounded rectangle with a radius per
// corner, or a capsule whose ends are half circles.
class Surface : public QWidget {
    Q_OBJECT
public:
    struct Corners {
        qreal topLeft = 0;
        qreal topRight = 0;
        qreal bottomRight = 0;
        qreal bottomLeft = 0;

        static Corners all(qreal radius) { return {radius, radius, radius, radius}; }
        bool operator==(const Corners&) const = default;
    };

    explicit Surface(const QColor& fill, Corners corners, QWidget* parent = nullptr);
    // A capsule.
    explicit Surface(const QColor& fill, QWidget* parent = nullptr);

    // The outline of a rounded rectangle; radii larger than half the shorter side are cut.
    static QPainterPath shape(const QRectF& area, Corners corners);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    Corners m_corners;
    bool m_capsule = false;
};
