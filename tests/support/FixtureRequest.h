#pragma once

#include "platform/net/HttpHeaders.h"

#include <QString>

// A request as the fixture server received it.
struct FixtureRequest {
    QString method;
    QString path;   // as sent: percent-encoded, or an absolute URL when sent to a proxy
    QString query;  // as sent, without "?"
    HttpHeaders headers;

    bool operator==(const FixtureRequest&) const = default;
};
