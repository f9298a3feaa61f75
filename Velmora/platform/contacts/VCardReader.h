#pragma once

#include "platform/contacts/Contact.h"

#include <QByteArray>
#include <QList>

// Reads the cards of a vCard file (versions 2.1, 3.0 and 4.0): folded lines, quoted-printable
// values with their character sets, escapes, grouped labels and the forms of birthdays that
// address books write. Properties the contact tools do not use are skipped.
namespace VCardReader {
QList<Contact> parse(const QByteArray& data);
}
