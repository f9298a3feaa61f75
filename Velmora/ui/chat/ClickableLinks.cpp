#include "ui/chat/ClickableLinks.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrlQuery>
#include <algorithm>

namespace {
// A draft may come with a subject and a body, nothing else: fields such as "attach" or
// "bcc" would let a link do more than open a draft the user reads.
bool onlyDraftFields(const QUrl& url) {
    static const QStringList allowed{QStringLiteral("subject"), QStringLiteral("body")};
    const auto items = QUrlQuery(url).queryItems();
    return std::all_of(items.begin(), items.end(),
                       [](const auto& item) { return allowed.contains(item.first.toLower()); });
}
}

namespace ClickableLinks {

bool isClickable(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel"), QStringLiteral("sms")};
    if (!url.isValid() || !schemes.contains(url.scheme()))
        return false;
    return url.scheme() != QLatin1String("mailto") || onlyDraftFields(url);
}

bool open(const QUrl& url) {
    if (!isClickable(url))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

}
