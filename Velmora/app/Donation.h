#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>

// The donation link: a hosted payment page in Swedish kronor or in euros, whose addresses
// are settings ("donationSekURL", "donationEurURL").
namespace Donation {
QUrl sekURL();
QUrl eurURL();  // empty when the setting is set empty
// The kronor page for a Swedish UI or a Swedish region, else the euro page (the kronor
// page when there is none).
QUrl url();
QUrl urlFor(bool swedishUi, QLocale::Territory region);
QString label();
QString help();
}
