#include "platform/contacts/NameWords.h"

#include "platform/text/TextFold.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace NameWords {

namespace {

bool joinsWord(QChar c) {
    return c == u'-' || c == u'\'' || c == u'’';
}

}

QList<Word> split(const QString& text) {
    QList<Word> words;
    Word word;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        const bool inside = joinsWord(c) && !word.text.isEmpty() && i + 1 < text.size() && text.at(i + 1).isLetter();
        if (c.isLetter() || c.isMark() || inside) {
            if (word.text.isEmpty())
                word.start = i;
            word.text.append(c);
        } else if (!word.text.isEmpty()) {
            word.end = i;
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

bool matches(const Contact& contact, const QString& name) {
    const QList<Word> wanted = split(name);
    const QSet<QString> known = of(contact);
    return !wanted.isEmpty()
           && std::all_of(wanted.begin(), wanted.end(), [&](const Word& word) { return known.contains(key(word.text)); });
}

}
