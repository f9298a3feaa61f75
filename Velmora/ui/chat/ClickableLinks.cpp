/*
 * Judges addresses by their scheme, hands the accepted ones to the desktop and words the message
 * for a hand-over that fails. open() runs isClickable() itself, so a caller that skipped the check
 * still launches no other scheme. A refused address and a successful hand-over both come back as
 * nullopt; text comes back only after a failed hand-over, chosen by noProgramFor().
 */
#include "ui/chat/ClickableLinks.h"

#include "engine/Lang.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrlQuery>
#include <algorithm>

namespace {
// A draft may come with a subject and a body, nothing else: fields such as "attach" or
// "bcc" would let a link do more than open a draft the user reads.
bool onlyDraftFields(const QUrl& url) {
    static const QStringList allowed{QStringLiteral("subject"), QStringLiteral("body")};
    // Names are compared in lower case, so "Subject" passes. In mailto:a?subject=x&bcc=y the
    // second item fails the whole link. A link without a query has no items, and all_of is true
    // for an empty list.
    const auto items = QUrlQuery(url).queryItems();
    return std::all_of(items.begin(), items.end(),
                       [](const auto& item) { return allowed.contains(item.first.toLower()); });
}
}

namespace ClickableLinks {

bool isClickable(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"), QStringLiteral("sms")};
    // QUrl keeps schemes in lower case, so "HTTPS:" matches too. A relative address has an empty
    // scheme and is refused here.
    if (!url.isValid() || !schemes.contains(url.scheme()))
        return false;
    return url.scheme() != QLatin1String("mailto") || onlyDraftFields(url);
}

std::optional<QString> open(const QUrl& url) {
    // The order matters: openUrl runs only once isClickable() has said yes.
    if (!isClickable(url) || QDesktopServices::openUrl(url))
        return std::nullopt;
    return noProgramFor(url);
}

QString noProgramFor(const QUrl& url) {
    const QString scheme = url.scheme();
    // For tel:123 the path is "123", so the message carries the number itself.
    if (scheme == QLatin1String("tel"))
        return Lang::t(QStringLiteral("Kein Programm auf diesem Computer öffnet Telefonlinks (") + url.path()
                           + QStringLiteral(")."),
                       QStringLiteral("No program on this computer opens phone links (") + url.path() + QStringLiteral(")."),
                       QStringLiteral("Inget program på den här datorn öppnar telefonlänkar (") + url.path()
                           + QStringLiteral(")."));
    if (scheme == QLatin1String("sms"))
        return Lang::t(QStringLiteral("Kein Programm auf diesem Computer öffnet SMS-Links (") + url.path()
                           + QStringLiteral(")."),
                       QStringLiteral("No program on this computer opens text-message links (") + url.path()
                           + QStringLiteral(")."),
                       QStringLiteral("Inget program på den här datorn öppnar sms-länkar (") + url.path()
                           + QStringLiteral(")."));
    if (scheme == QLatin1String("mailto"))
        return Lang::t(QStringLiteral("Kein Programm auf diesem Computer öffnet Mail-Links."),
                       QStringLiteral("No program on this computer opens mail links."),
                       QStringLiteral("Inget program på den här datorn öppnar e-postlänkar."));
    // Every remaining scheme ends here, not just http and https, since this function does not
    // check the address.
    return Lang::t(QStringLiteral("Kein Programm auf diesem Computer öffnet Weblinks."),
                   QStringLiteral("No program on this computer opens web links."),
                   QStringLiteral("Inget program på den här datorn öppnar webblänkar."));
}

}
