#pragma once

#include <QString>

// Lengths and cuts in user-perceived characters (extended grapheme clusters), the unit in
// which the assistant's limits count "characters".
namespace Graphemes {
qsizetype count(const QString& text);
// Whether the text has more than n characters; walks at most n + 1 of them, not the whole text.
bool longerThan(const QString& text, qsizetype n);
QString prefix(const QString& text, qsizetype n);    // the first n characters
QString suffix(const QString& text, qsizetype n);    // the last n characters
QString dropFirst(const QString& text, qsizetype n); // everything after the first n characters
}
