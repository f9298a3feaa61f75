/*
 * Paints text and records it in a dynamic property of the widget, a map from each text to its ink
 * and area, which notes() reads back. draw() records before it looks at the hidden flag, so hidden
 * texts are noted too.
 */
#include "ui/PaintedText.h"

#include <QPainter>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* notesProperty = "paintedTexts";
constexpr const char* hiddenProperty = "paintedTextsHidden";
}

namespace PaintedText {

void draw(QPainter& painter, QWidget* widget, const QRectF& area, int flags, const QString& text, const QColor& ink) {
    QVariantMap noted = widget->property(notesProperty).toMap();
    const QVariantList note{ink, painter.transform().mapRect(area).toAlignedRect()};
    // Setting a dynamic property sends the widget an event, so an unchanged note is not written
    // again at each paint.
    if (noted.value(text) != note) {
        noted.insert(text, note);
        widget->setProperty(notesProperty, noted);
    }
    if (widget->property(hiddenProperty).toBool())
        return;
    painter.save();
    painter.setPen(ink);
    painter.drawText(area, flags, text);
    painter.restore();
}

QList<Note> notes(const QWidget* widget) {
    QList<Note> found;
    const QVariantMap noted = widget->property(notesProperty).toMap();
    for (auto note = noted.cbegin(); note != noted.cend(); ++note) {
        const QVariantList inkAndArea = note.value().toList();
        found.append({note.key(), inkAndArea.at(0).value<QColor>(), inkAndArea.at(1).toRect()});
    }
    return found;
}

void setHidden(QWidget* widget, bool hidden) {
    widget->setProperty(hiddenProperty, hidden);
    // repaint() paints before it returns, where update() would wait for the event loop.
    widget->repaint();
}

}
