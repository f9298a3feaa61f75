#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Where user-perceived characters begin and end, for code that walks a text character by
// character: one ICU pass instead of a prefix per position.
namespace GraphemeBoundaries {
// UTF-16 offsets: 0, the start of every further cluster, and text.size(); n clusters give n + 1.
std::vector<qsizetype> of(const QString& text);
// The clusters themselves, in order.
QStringList clusters(const QString& text);
}
