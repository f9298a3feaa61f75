#pragma once

#include <QString>
#include <QStringList>

// The terms in which messages are classified without the model: lower-cased text, plain
// substring tests against word lists (no word boundaries), space words and letter words.
namespace MessageText {
QString lowerCased(const QString& text);
qsizetype length(const QString& text); // in user-perceived characters
// At most the 300 characters of a request: longer, a message carries a pasted text. Stops
// counting there, so a pasted megabyte costs nothing.
bool fitsARequest(const QString& text);
QStringList spaceWords(const QString& text);
qsizetype spaceWordCount(const QString& text);
// Maximal runs of letters (letters and their marks); everything else separates.
QStringList letterWords(const QString& text);
// The maximal runs of code points for which `belongs` holds; every other code point separates.
QStringList wordsOf(const QString& text, bool (*belongs)(char32_t codePoint));
bool isLetter(char32_t codePoint);
bool anyCodePoint(QStringView text, bool (*test)(char32_t codePoint));
bool containsAny(const QString& text, const QStringList& words);
bool startsWithAny(const QString& text, const QStringList& prefixes);
// Non-overlapping occurrences, counted from left to right.
qsizetype occurrences(const QString& haystack, const QString& needle);
}
