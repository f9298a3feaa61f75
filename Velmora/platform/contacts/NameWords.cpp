/*
 * Decides whether a name calls a contact. split() cuts text into words, key() brings them into
 * comparable form, of() collects a card's keys and callsBy() checks a name's words against them.
 * An initial is recognised later by the full stop that split() leaves on it.
 */
#include "platform/contacts/NameWords.h"

#include "platform/text/TextFold.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace NameWords {

namespace {

bool joinsWord(QChar c) {
    return c == u'-' || c == u'\'' || c == u'’';
}

// "B." of "Anna B.": one capital letter and its full stop.
bool isInitialAt(const QString& word, const QString& text, qsizetype end) {
    return word.size() == 1 && word.front().isUpper() && end < text.size() && text.at(end) == u'.';
}

bool isInitial(const QString& word) {
    // No other word of split() ends in a full stop, so the length and that character are enough.
    return word.size() == 2 && word.back() == u'.';
}

bool calledBy(const QSet<QString>& known, const QString& word) {
    if (!isInitial(word))
        return known.contains(key(word));
    // An initial fits any known word that starts with its letter: "B." fits Berg.
    const QString letter = key(word.left(1));
    return std::any_of(known.begin(), known.end(), [&](const QString& name) { return name.startsWith(letter); });
}

}

QList<Word> split(const QString& text) {
    QList<Word> words;
    Word word;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // A space imagined after the end closes the last word.
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        // A hyphen or apostrophe stays when a word has begun and a letter follows, so "Anna-"
        // gives "Anna".
        const bool inside = joinsWord(c) && !word.text.isEmpty() && i + 1 < text.size() && text.at(i + 1).isLetter();
        if (c.isLetter() || c.isMark() || inside) {
            if (word.text.isEmpty())
                word.start = i;
            word.text.append(c);
        } else if (!word.text.isEmpty()) {
            if (isInitialAt(word.text, text, i))
                word.text.append(c);
            // The end is exclusive and takes in an initial's full stop: in "Anna B." the second
            // word runs from 5 to 7.
            word.end = i + (isInitial(word.text) ? 1 : 0);
            words.append(word);
            word = Word{};
        }
    }
    return words;
}

QString key(const QString& word) {
    return TextFold::foldUmlautSpellings(word);
}

QSet<QString> of(const Contact& contact) {
    QSet<QString> found;
    const auto add = [&](const QString& field) {
        for (const Word& word : split(field)) {
            found.insert(key(word.text));
            // "Anna-Lena" is found whole, as "Anna" and as "Lena". A word without a hyphen comes
            // again here, and the set drops the repeat.
            for (const QString& part : word.text.split(u'-', Qt::SkipEmptyParts))
                found.insert(key(part));
        }
    };
    for (const QString& field : {contact.givenName, contact.middleName, contact.familyName, contact.nickname})
        add(field);
    if (found.isEmpty())
        add(contact.organizationName);
    return found;
}

bool callsBy(const QSet<QString>& known, const QList<Word>& words) {
    // This also turns away an empty name, for which all_of alone would be true.
    return std::any_of(words.begin(), words.end(), [](const Word& word) { return !isInitial(word.text); })
           && std::all_of(words.begin(), words.end(), [&](const Word& word) { return calledBy(known, word.text); });
}

bool matches(const Contact& contact, const QString& name) {
    return callsBy(of(contact), split(name));
}

}
