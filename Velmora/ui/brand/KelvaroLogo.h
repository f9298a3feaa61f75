#pragma once

#include <QColor>
#include <QWidget>

// The maker's logo: a mark of four bars, then "Kelvaro" in two colours, a dot and "Studio".
// Every measure follows from the height. Light ink on a dark background (asked for, or the
// palette is dark), navy ink otherwise.
class KelvaroLogo : public QWidget {
    Q_OBJECT
public:
    explicit KelvaroLogo(qreal height = 22, bool onDark = false, QWidget* parent = nullptr);

    static QColor orange();
    static QColor light();
    static QColor navy();

    // The ink of the mark's second and fourth bars and of the word.
    static QColor ink(bool onDark, bool darkScheme);
    // The size of the whole logo at `height`.
    static QSizeF logoSize(qreal height);
    static void paint(QPainter& painter, const QPointF& topLeft, qreal height, const QColor& ink);

    qreal logoHeight() const { return m_height; }
    bool onDark() const { return m_onDark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_height;
    bool m_onDark;
};
