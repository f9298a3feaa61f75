/*
 * Encodes every key and value before joining them, so that a '&' or '=' inside a value cannot
 * split or end its pair.
 */
#include "platform/net/UrlQuery.h"

namespace UrlQuery {

QByteArray encode(const Items& items) {
    QByteArrayList pairs;
    pairs.reserve(items.size());
    for (const auto& [key, value] : items)
        pairs.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

QUrl withItems(const QUrl& base, const Items& items) {
    QUrl url = base;
    url.setQuery(QString::fromLatin1(encode(items)), QUrl::StrictMode);
    return url;
}

}
