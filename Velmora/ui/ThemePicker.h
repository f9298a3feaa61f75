#pragma once

#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// The row of theme swatches: one round swatch and the theme's name per theme, the chosen
// one ringed. A click stores the theme under "appTheme". Each swatch with its name is a
// button of its own: Tab reaches it, the arrows move between the swatches, Space and
// Return choose, and a screen reader hears the theme's name and whether it is chosen.
class ThemePicker : public QWidget {
    Q_OBJECT
public:
    explicit ThemePicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where swatch `index` (in the order of the themes) lies.
    QRectF swatchRect(int index) const;
    // The button of swatch `index`, over its swatch and name.
    QAbstractButton* swatchButton(int index) const;
    // The index of the theme whose raw value is stored exactly, the brand theme's when
    // nothing is stored; -1 when the stored value names no theme.
    static int selectedIndex();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal columnWidth() const;
    int columnAt(const QPointF& point) const;
    void choose(int index);
    void syncButtons();

    QVariantAnimation* m_ring;  // the ring's fade to the new choice
    QList<QAbstractButton*> m_buttons;
    int m_previous = -1;
};
