#include "tools/personal/ListItems.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ListItems, LinesUnderAHeadingAreItsItems) {
    const std::pair<QString, QStringList> cases[] = {
        {u"- milk\n- bread\n- butter"_s, {u"milk"_s, u"bread"_s, u"butter"_s}},
        {u"Einkauf:\n* Milch\n• Brot"_s, {u"Milch"_s, u"Brot"_s}},
        {u"1. soap\n2) batteries"_s, {u"soap"_s, u"batteries"_s}},
        // the first item's mark cut off with the text before it
        {u"mjölk\n- ägg"_s, {u"mjölk"_s, u"ägg"_s}},
        // near misses: one item, lines without marks, a number that starts a sentence
        {u"- Milch"_s, {}},
        {u"Milch\nBrot"_s, {}},
        {u"- Milch\nDanach Brot"_s, {}},
        {u"2026 war ein gutes Jahr.\n3 Eier"_s, {}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(ListItems::lines(text), items) << text.toStdString();
}

TEST(ListItems, CommasPartAnEnumerationAndAJoinAloneDoesNot) {
    const std::pair<QString, QStringList> cases[] = {
        {u"Milch, Brot und Eier"_s, {u"Milch"_s, u"Brot"_s, u"Eier"_s}},
        {u"milk, eggs, and flour"_s, {u"milk"_s, u"eggs"_s, u"flour"_s}},
        {u"kaffe, socker och mjölk"_s, {u"kaffe"_s, u"socker"_s, u"mjölk"_s}},
        {u"Chips, Salsa & Cola"_s, {u"Chips"_s, u"Salsa"_s, u"Cola"_s}},
        // a heading before them names the list; a clock's colon is no heading
        {u"Einkaufen: Milch, Brot und Eier"_s, {u"Milch"_s, u"Brot"_s, u"Eier"_s}},
        {u"Handla: mjölk, ägg"_s, {u"mjölk"_s, u"ägg"_s}},
        {u"Kuchen um 10:30, Brot und Milch"_s, {u"Kuchen um 10:30"_s, u"Brot"_s, u"Milch"_s}},
        // one thing each
        {u"Salz und Pfeffer"_s, {u"Salz und Pfeffer"_s}},
        {u"1,5 kg Mehl"_s, {u"1,5 kg Mehl"_s}},
        {u"Milch,"_s, {u"Milch,"_s}},
        {u"Einkaufen: Milch"_s, {u"Einkaufen: Milch"_s}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(ListItems::enumerated(text), items) << text.toStdString();
}
