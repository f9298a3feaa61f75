#pragma once

#include "platform/contacts/Contact.h"

#include <QString>

// A postal address laid out for an envelope, one line per part: the street lines, the
// town line in the country's order, the country.
namespace PostalAddressFormatter {
QString mailingAddress(const PostalAddress& address);
}
