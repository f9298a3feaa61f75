#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

// Query strings whose values arrive at the server exactly as given. QUrlQuery leaves "+"
// as is, which servers read as a space, so every byte outside the unreserved set is
// percent-encoded here.
namespace UrlQuery {
using Items = QList<std::pair<QString, QString>>;

QByteArray encode(const Items& items);
// base with its query replaced by the encoded items.
QUrl withItems(const QUrl& base, const Items& items);
}
