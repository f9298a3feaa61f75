/*
 * Lays an address out as lines for a letter: street, town, region, country. The country decides
 * where the postal code and the state go, and blank parts leave neither an empty line nor a stray
 * space.
 */
#include "platform/contacts/PostalAddressFormatter.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace PostalAddressFormatter {

namespace {

// Countries that write the postal code after the town and the state ("Albany NY 12345");
// the others put the code first ("61352 Bad Homburg").
bool codeAfterTown(const QString& country) {
    // Compared whole, ignoring case and outer spaces. A missing country is not in the list, so its
    // code goes first.
    static const QStringList names{u"us"_s, u"usa"_s, u"united states"_s, u"united states of america"_s,
                                   u"ca"_s, u"canada"_s, u"au"_s, u"australia"_s};
    return names.contains(country.trimmed(), Qt::CaseInsensitive);
}

QString joinNonEmpty(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    return kept.join(separator);
}

}

QString mailingAddress(const PostalAddress& address) {
    const QString town = codeAfterTown(address.country)
                             ? joinNonEmpty({address.city, address.state, address.postalCode}, u" "_s)
                             : joinNonEmpty({address.postalCode, address.city}, u" "_s);
    // Where the code comes last, the state already stands in the town line and must not appear
    // twice.
    const QString region = codeAfterTown(address.country) ? QString() : address.state;
    return joinNonEmpty({address.street, town, region, address.country}, u"\n"_s);
}

}
