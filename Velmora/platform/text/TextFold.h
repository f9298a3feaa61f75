#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Unicode case mapping and the case- and diacritic-insensitive comparison of user text.
namespace TextFold {
QString lower(const QString& text);                   // full Unicode lower-casing, root locale
QString upper(const QString& text);
QString lower(const QString& text, const QLocale& locale);
// Case folded and stripped of combining marks ("Müller" and "muller" fold alike; "ß" folds to "ss").
QString fold(const QString& text);
// Folded, with "ae", "oe" and "ue" read as the umlauts they stand for: "Baecker" is "Bäcker".
// For names a person may type without umlauts; compare only texts folded this way.
QString foldUmlautSpellings(const QString& text);
bool equalFolded(const QString& a, const QString& b);
bool containsFolded(const QString& haystack, const QString& needle);
// Whether `text` holds one of `words` as it stands (callers pass both lowered or folded alike).
bool containsAny(const QString& text, const QStringList& words);
// Trims the given characters from both ends (like trimming a character set).
QString trimmed(const QString& text, const QString& characters);
QString trimmedWhitespace(const QString& text);       // white space and line breaks, Unicode-aware
}
