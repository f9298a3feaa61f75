#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>
#include <optional>

// The donation link: a payment page in Swedish kronor and one in euros, both settings
// ("donationSekURL", "donationEurURL") read once, and the texts of the link.
namespace Donation {
QUrl sekURL();
std::optional<QUrl> eurURL();
// Kronor for a Swedish UI or a Swedish region, else euros when there is such a page.
QUrl url(const QLocale& locale = QLocale::system());
QString label();
QString help();

// The maker's web site ("makerSite"), and its domain as the about section shows it.
QUrl makerSite();
QString makerDomain();
}
