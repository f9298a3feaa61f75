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
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QStringList wordsOf(const QString& text, bool (*belongs)(char32_t codePoint)) {
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (belongs(c)) {
            current += text.mid(i, pair ? 2 : 1);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        i += pair ? 1 : 0;
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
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
    if (needle.isEmpty())
        return 0;
    qsizetype count = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

}
