#pragma once

#include <QWidget>

// The app icon's artwork, laid out on a 1024 × 1024 canvas and drawn at any size: the brand
// mesh, a soft white glow and a white card with one tighter corner carrying gradient sparkles.
class IconArt : public QWidget {
    Q_OBJECT
public:
    explicit IconArt(double phase = 0, QWidget* parent = nullptr);

    double phase() const { return m_phase; }
    // The artwork in the square `square`, unclipped (the glow's blur reaches past it).
    static void paint(QPainter& painter, const QRectF& square, double phase);
    // The artwork as an image `pixels` square, clipped to the rounded icon shape.
    static QImage iconImage(int pixels);
    // The largest centred square inside `area`.
    static QRectF fittedSquare(const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_phase;
};
