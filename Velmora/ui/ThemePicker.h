#pragma once

#include <QWidget>

class QVariantAnimation;

// The row of theme swatches: one round swatch and the theme's name per theme, the chosen
// one ringed. A click stores the theme under "appTheme".
class ThemePicker : public QWidget {
    Q_OBJECT
public:
    explicit ThemePicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where swatch `index` (in the order of the themes) lies.
    QRectF swatchRect(int index) const;
    // The index of the theme whose raw value is stored exactly, the brand theme's when
    // nothing is stored; -1 when the stored value names no theme.
    static int selectedIndex();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int columnAt(const QPointF& point) const;

    QVariantAnimation* m_ring;  // the ring's fade to the new choice
    int m_previous = -1;
};
