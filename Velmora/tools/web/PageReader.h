#pragma once

#include "platform/net/AddressPolicy.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// Turns a web page into its readable text: scripts, styles and page furniture removed,
// block ends as line breaks, tags and common entities stripped, and only the lines long
// enough to be prose, one paragraph per line.
namespace PageReader {
inline constexpr std::chrono::milliseconds timeout{10000};
inline constexpr qint64 maxBodyBytes = 2'999'999;
// Pages and the search engine's results page are asked for as a desktop browser would.
inline const QByteArray browserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15";

// The page's readable text; empty when the page is unusable (a status other than 200, a
// body that is too large or no text, no line of prose). None when the request itself failed: no
// connection, time-out, too many redirects or an address the policy refuses.
QCoro::Task<std::optional<QString>> pageText(QUrl url, AddressPolicy policy = AddressPolicy::outside(),
                                             std::chrono::milliseconds timeLimit = timeout);
// The readable text of an HTML document, as pageText makes it from a fetched body.
QString readableText(const QString& html);
// Without scripts, styles, navigation, header and footer, each replaced by one space.
QString withoutDroppedElements(const QString& html);
// An HTML fragment without tags and known entities, white space collapsed, ends trimmed.
QString clean(const QString& html, bool keepNewlines);
}
