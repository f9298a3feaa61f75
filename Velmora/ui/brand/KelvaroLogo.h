#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>

class QPainter;

// The maker's logo: a mark of four bars, then "Kelvaro" in two colours, a dot and "Studio".
// Every measure follows from the height. Light ink on a dark background (asked for, or the
// palette is dark), navy ink otherwise.
namespace KelvaroLogo {
QColor orange();
QColor light();
QColor navy();

// What a screen reader hears for the whole logo.
QString accessibleLabel();
// The ink of the mark's second and fourth bars and of the word.
QColor ink(bool onDark, bool darkScheme);
// The size of the whole logo at `height`.
QSizeF logoSize(qreal height);
void paint(QPainter& painter, const QPointF& topLeft, qreal height, const QColor& ink);
// The logo as a picture sharp at `devicePixelRatio`.
QPixmap pixmap(qreal height, const QColor& ink, qreal devicePixelRatio);
}
