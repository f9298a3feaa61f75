/*
 * Wraps a label in a card, lays it out in a shown window and checks the label's parent and its
 * equal inset on all four sides.
 */
#include "ui/Card.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(Card, HoldsItsContentPaddedOnEveryEdge) {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* content = new QLabel(QStringLiteral("Inhalt"), &screen);
    QWidget* card = Card::around(content);
    column->addWidget(card);
    screen.resize(300, 120);
    screen.show();
    QApplication::processEvents();

    EXPECT_EQ(content->parentWidget(), card);
    // geometry() is relative to the parent, so it compares with the card's own rect.
    EXPECT_EQ(content->geometry(), card->rect().adjusted(Card::padding, Card::padding, -Card::padding, -Card::padding));
}
