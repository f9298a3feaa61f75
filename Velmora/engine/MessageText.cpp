/*
 * Provides the counting, word splitting and substring tests with which messages are read without a
 * model. The word functions run on one walk over code points, and a caller's test decides what
 * belongs to a word. The substring tests compare exactly, so callers lower-case text and word
 * lists beforehand where case should not matter.
 */
#include "engine/MessageText.h"

#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"


namespace MessageText {

QString lowerCased(const QString& text) {
    return TextFold::lower(text);
}

qsizetype length(const QString& text) {
    return Graphemes::count(text);
}

bool fitsARequest(const QString& text) {
    constexpr qsizetype longestRequest = 300;
    return !Graphemes::longerThan(text, longestRequest);
}

// Only the space character separates: words joined by a tab or line feed count as one.
QStringList spaceWords(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

qsizetype spaceWordCount(const QString& text) {
    return spaceWords(text).size();
}

bool isLetter(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    // Marks count as letters, so an "ü" written as "u" and a combining diaeresis does not break
    // its word in two.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

namespace {
// Calls visit(codePoint, offset, units) for each code point, surrogate pairs read whole.
template <typename Visit>
void forEachCodePoint(QStringView text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate without its partner is passed on alone, as one unit.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        visit(pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode()), i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
}
}

QStringList wordsOf(const QString& text, bool (*belongs)(char32_t codePoint)) {
    QStringList words;
    QString current;
    forEachCodePoint(text, [&](char32_t c, qsizetype offset, qsizetype units) {
        if (belongs(c)) {
            current += QStringView(text).mid(offset, units);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    });
    // A word that reaches the end of the text has no separator after it to store it.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

bool anyCodePoint(QStringView text, bool (*test)(char32_t codePoint)) {
    bool found = false;
    // The walk goes on to the end, but `test` is no longer called after the first hit.
    forEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) { found = found || test(c); });
    return found;
}

QStringList letterWords(const QString& text) {
    return wordsOf(text, isLetter);
}

bool containsAny(const QString& text, const QStringList& words) {
    for (const QString& word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

bool startsWithAny(const QString& text, const QStringList& prefixes) {
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

qsizetype occurrences(const QString& haystack, const QString& needle) {
    // An empty needle would be found at the same place again and again, and the loop would not
    // end.
    if (needle.isEmpty())
        return 0;
    qsizetype count = 0;
    // Goes on behind the whole match: "aa" occurs once in "aaa".
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

}
