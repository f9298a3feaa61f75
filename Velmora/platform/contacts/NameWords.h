#pragma once

#include "platform/contacts/Contact.h"

#include <QList>
#include <QSet>
#include <QString>

// Names compared word by word, as whole words, ignoring case and accents, with "ae", "oe" and
// "ue" read as the umlauts they stand for. A person's card is called by its given, middle,
// family and nick names; its organisation names the employer, not the person, and counts only
// on a card that has no person's name ("Zahnarzt Dr. Weiß").
namespace NameWords {

// A word of a text and where it stands: letters, with a hyphen or an apostrophe inside a word.
struct Word {
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
};
QList<Word> split(const QString& text);

// The form in which a word is compared.
QString key(const QString& word);

// The keys of the words a contact is called by, hyphenated names also by their parts.
QSet<QString> of(const Contact& contact);

// Every word of `words` is a word of `known`, a card's keys, or the initial of one ("Anna B."
// of Anna Berg); an initial alone calls no one.
bool callsBy(const QSet<QString>& known, const QList<Word>& words);

// Every word of the name is a word the contact is called by.
bool matches(const Contact& contact, const QString& name);

}
