#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// Texts a widget paints itself. Each is noted on the widget, with its ink and where it went,
// so that a check of how well texts read finds them as it finds the texts of labels.
namespace PaintedText {

struct Note {
    QString text;
    QColor ink;
    QRect area;  // in the widget's coordinates
};

// Paints `text` into `area` (the painter's coordinates on `widget`) in `ink`, aligned by
// `flags`, and notes it.
void draw(QPainter& painter, QWidget* widget, const QRectF& area, int flags, const QString& text, const QColor& ink);
// What the widget painted since it was made, one note per text.
QList<Note> notes(const QWidget* widget);
// Leaves the texts out of the widget's paints while set: what lies behind them shows.
void setHidden(QWidget* widget, bool hidden);

}
