#pragma once

#include "platform/net/HttpHeaders.h"

#include <QString>
#include <QUrl>

enum class HttpErrorKind {
    none,
    httpStatus,        // the server answered with a status outside 2xx
    transport,         // no connection, host not found, TLS or protocol failure
    timeout,
    tooLarge,          // the body grew past the request's byte cap
    tooManyRedirects,
    refusedAddress,    // the address policy refused the URL or its resolved address
};

QString toString(HttpErrorKind kind);

struct HttpResponse {
    int status = 0;            // 0 when no status line arrived
    HttpHeaders headers;
    QByteArray body;           // kept for non-2xx answers too; empty on the other failures
    QUrl finalUrl;             // after redirects
    bool truncated = false;    // the body was cut at the cap (truncateAtCap)
    HttpErrorKind error = HttpErrorKind::none;
    QString errorText;

    bool ok() const { return error == HttpErrorKind::none; }
    // The first header of that name, compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;

    bool operator==(const HttpResponse&) const = default;
};
