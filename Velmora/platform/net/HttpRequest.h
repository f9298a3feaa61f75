#pragma once

#include "platform/net/AddressPolicy.h"
#include "platform/net/HttpHeaders.h"

#include <QUrl>
#include <chrono>

// One GET request. The time-out covers the whole request: address checks, every redirect
// and the body.
struct HttpRequest {
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
    static constexpr qint64 kDefaultMaxBytes = 8 * 1024 * 1024;

    QUrl url;
    HttpHeaders headers;  // a User-Agent given here replaces the default one
    std::chrono::milliseconds timeout = kDefaultTimeout;
    qint64 maxBytes = kDefaultMaxBytes;
    // Past maxBytes: keep the first maxBytes bytes as a successful, truncated body
    // instead of failing with tooLarge.
    bool truncateAtCap = false;
    AddressPolicy policy = AddressPolicy::outside();

    bool operator==(const HttpRequest&) const = default;
};
