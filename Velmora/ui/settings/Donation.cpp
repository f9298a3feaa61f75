/*
 * Resolves the donation and maker addresses from the user's settings, with built-in defaults
 * behind them, and supplies the translated texts of the link. The address getters keep their first
 * result in a static, so a setting changed later counts only from the next start, while url()
 * picks between the two pages anew at each call.
 */
#include "ui/settings/Donation.h"

#include "engine/Lang.h"
#include "platform/store/UserDefaults.h"

namespace {
// Placeholders under a reserved domain until the maker names the real pages.
const QString defaultSekURL = QStringLiteral("https://donate.kelvaro.example/velmora/sek");
const QString defaultEurURL = QStringLiteral("https://donate.kelvaro.example/velmora/eur");
const QString defaultMakerSite = QStringLiteral("https://kelvaro.example");

// An http(s) address from the settings, else the default; an empty default means none.
std::optional<QUrl> address(const QString& key, const QString& fallback) {
    // Strict parsing rejects a malformed address instead of repairing it. An absent key gives an
    // empty, invalid URL and so falls through to the default.
    const QUrl configured(UserDefaults::open()->value(key).toString().trimmed(), QUrl::StrictMode);
    if (configured.isValid() && (configured.scheme() == u"https" || configured.scheme() == u"http"))
        return configured;
    if (fallback.isEmpty())
        return std::nullopt;
    return QUrl(fallback);
}
}

namespace Donation {

QUrl sekURL() {
    // The dereference relies on defaultSekURL being non-empty: with an empty default and no usable
    // setting, address() returns nothing.
    static const QUrl url = *address(QStringLiteral("donationSekURL"), defaultSekURL);
    return url;
}

std::optional<QUrl> eurURL() {
    static const std::optional<QUrl> url = address(QStringLiteral("donationEurURL"), defaultEurURL);
    return url;
}

QUrl url(const QLocale& locale) {
    // Either condition is enough: a German UI with a Swedish region still gets the kronor page.
    if (Lang::ui() == Lang::sv || locale.territory() == QLocale::Sweden)
        return sekURL();
    return eurURL().value_or(sekURL());
}

QString label() {
    return Lang::t(QStringLiteral("Kaffee spendieren"), QStringLiteral("Buy me a coffee"), QStringLiteral("Bjud på kaffe"));
}

QString help() {
    return Lang::t(QStringLiteral("Velmora ist kostenlos. Wenn es dir hilft, freue ich mich über einen Kaffee – den "
                                  "Betrag wählst du selbst."),
                   QStringLiteral("Velmora is free. If it helps you, I'd be happy about a coffee – you choose the amount."),
                   QStringLiteral("Velmora är gratis. Om den hjälper dig blir jag glad för en kaffe – du väljer själv "
                                  "beloppet."));
}

QUrl makerSite() {
    static const QUrl url = *address(QStringLiteral("makerSite"), defaultMakerSite);
    return url;
}

QString makerDomain() {
    return makerSite().host();
}

}
