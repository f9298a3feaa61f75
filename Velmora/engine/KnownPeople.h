#pragma once

#include "platform/contacts/Contact.h"

#include <QList>
#include <QString>

// The people of the user's address book, by the words each card calls them, as the message
// reader knows them: "Bob, erinnere mich …" is said to Bob only when a card calls someone Bob.
// A turn hands the address book over before it reads its message; an empty book knows no one.
namespace KnownPeople {

void setContacts(const QList<Contact>& contacts);

// Every word of `name` is a word one card calls its person by ("Anna", "Anna Schmidt", "Mama");
// a card's organisation counts only on a card without a person's name.
bool names(const QString& name);

// Changes whenever the address book handed over changes, so that readings made before are not reused.
int version();

}
