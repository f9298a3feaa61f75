/*
 * Chooses between a krona and a euro donation page and supplies the button's texts. Both addresses
 * come from the settings, with a built-in fallback; url() feeds the interface language and the
 * system's region into urlFor().
 */
#include "app/Donation.h"

#include "engine/Lang.h"
#include "platform/store/UserDefaults.h"

namespace {
QUrl setting(const QString& key, const QString& fallback) {
    return QUrl(UserDefaults::open()->value(key, fallback).toString());
}
}

namespace Donation {

QUrl sekURL() {
    return setting(QStringLiteral("donationSekURL"), QStringLiteral("https://kelvaro.studio/donate/sek"));
}

QUrl eurURL() {
    return setting(QStringLiteral("donationEurURL"), QStringLiteral("https://kelvaro.studio/donate/eur"));
}

QUrl urlFor(bool swedishUi, QLocale::Territory region) {
    // Either sign is enough: a German interface in Sweden gets the krona page, and so does a
    // Swedish interface in Germany.
    if (swedishUi || region == QLocale::Sweden)
        return sekURL();
    const QUrl euro = eurURL();
    // An empty euro address gives way to the krona one, which is returned as it stands.
    return euro.isEmpty() ? sekURL() : euro;
}

QUrl url() {
    return urlFor(Lang::ui() == Lang::sv, QLocale::system().territory());
}

QString label() {
    return Lang::t(QStringLiteral("Kaffee spendieren"), QStringLiteral("Buy me a coffee"), QStringLiteral("Bjud på kaffe"));
}

QString help() {
    return Lang::t(QStringLiteral("Velmora ist kostenlos. Wenn es dir hilft, freue ich mich über einen Kaffee – den Betrag "
                                  "wählst du selbst."),
                   QStringLiteral("Velmora is free. If it helps you, I'd be happy about a coffee – you choose the amount."),
                   QStringLiteral("Velmora är gratis. Om den hjälper dig blir jag glad för en kaffe – du väljer själv "
                                  "beloppet."));
}

}
