#pragma once

#include "engine/Lang.h"
#include "platform/contacts/Contact.h"

#include <QList>
#include <QString>
#include <optional>

// The person a request names, read against the address book rather than by capitals and
// position: in "Ruf bitte Mama an", "Ring mamma imorgon" or "Call the dentist" the person is
// the longest run of words that names a contact ("Mama", "Mamma", "Dentist"). A capitalised
// word that names a contact is a name even where it is also a word ("Ring Inga").
namespace ContactName {

// The longest run of `phrase`'s words whose every word is a word of one contact's names
// (ignoring case and accents), as typed but capitalised; the first of equally long runs.
std::optional<QString> inContacts(const QString& phrase, const QList<Contact>& contacts);

// The last contact named in `text` (the one a later "sie", "her" or "henne" points back to).
std::optional<QString> lastNamedIn(const QString& text, const QList<Contact>& contacts);

// The phrase without politeness, function and day words ("Bitte Mama" → "Mama", "Mamma
// Imorgon" → "Mamma"), in the message's own language when it can be told; the phrase itself
// when nothing else is left.
QString withoutFunctionWords(const QString& phrase, std::optional<Lang> language);

// A personal pronoun standing for someone named before: "sie", "ihn", "her", "him", "henne".
bool isPronoun(const QString& phrase);

}
