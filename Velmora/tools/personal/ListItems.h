#pragma once

#include <QString>
#include <QStringList>

// The things of a list a message hands over: one per line under a heading, or parted by
// commas in a sentence. Each becomes a to-do of its own.
namespace ListItems {

// A line that is an item of a list: "- Milch", "* milk", "• bröd", "1. soap", "2) batteries".
bool isItem(QStringView line);

// The item lines of `text` without their marks and heading, when it holds at least two; else
// none. "Einkauf:⏎- Milch⏎- Brot" gives "Milch" and "Brot"; only the first line may lack its mark.
QStringList lines(const QString& text);

// "Milch, Brot und Eier", "milk, eggs, and flour": the things an enumeration parts by commas,
// its last one after "und", "and", "och" or "&". Without a comma between words, the text
// alone: "Salz und Pfeffer" may be one thing.
QStringList enumerated(const QString& text);

}
