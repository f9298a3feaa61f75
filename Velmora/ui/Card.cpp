/*
 * Wraps a widget in a rounded surface, tinted with the text colour the palette has at that moment.
 */
#include "ui/Card.h"

#include "ui/Surface.h"

#include <QApplication>
#include <QHBoxLayout>

namespace {
// The faintest fill of the text colour, at half strength.
QColor softFill() {
    QColor fill = QApplication::palette().color(QPalette::WindowText);
    fill.setAlphaF(0.18f * 0.5f);
    return fill;
}
}

namespace Card {

QWidget* around(QWidget* content) {
    // The parent is read here, before addWidget below moves the content into the card.
    auto* card = new Surface(softFill(), Surface::Corners::all(radius), content->parentWidget());
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    return card;
}

}
