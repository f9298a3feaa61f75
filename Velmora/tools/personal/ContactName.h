#pragma once

#include "engine/Lang.h"
#include "platform/contacts/Contact.h"

#include <QList>
#include <QString>
#include <optional>

// The person a request names, read against the address book rather than by capitals and
// position. The name said is the first run of a phrase's words that are no function words
// ("Ruf bitte Mama an" → "Mama", "Ruf den Klempner am Montag an" → "Klempner"); every word of
// it must be a name of the contact taken: "Anna Berg" is not Anna Schmidt, and "am" alone
// names no "Haus am See". A title ("Dr.", "Frau", "Mr") need not be part of the card.
namespace ContactName {

// The name said in `phrase` as the address book has it, typed but capitalised ("mamma" →
// "Mamma"), when it names a contact; a phrase that is all of one contact's names is that
// contact even where its words are also function words ("Jan Freitag", "Haus am See").
std::optional<QString> inContacts(const QString& phrase, const QList<Contact>& contacts, std::optional<Lang> language);

// A contact named in running text by all the name said there: the last one (whom a later "sie",
// "her" or "henne" points back to), and the longest one. A name run on by a further word typed
// with a capital is someone else's ("Ich habe Anna Berg getroffen").
std::optional<QString> lastNamedIn(const QString& text, const QList<Contact>& contacts);
std::optional<QString> longestNamedIn(const QString& text, const QList<Contact>& contacts);

// The name said in `phrase`, capitalised; none when the phrase says no name: nothing but function
// words and titles, or the speaker or the one spoken to ("Mich", "Me Maybe", "You").
std::optional<QString> nameSaid(const QString& phrase, std::optional<Lang> language);

// A personal pronoun standing for someone named before: "sie", "ihn", "her", "him", "henne".
bool isPronoun(const QString& phrase);

// A phrase that begins with the speaker or the one spoken to ("mich", "me", "mig", "you"), whom no
// contact is.
bool isSpeakerOrListener(const QString& phrase);

}
