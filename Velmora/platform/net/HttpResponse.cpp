/*
 * Gives error kinds their names and reads single header fields, where an absent field and an empty
 * one look alike.
 */
#include "platform/net/HttpResponse.h"

QString toString(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::none: return QStringLiteral("none");
    case HttpErrorKind::httpStatus: return QStringLiteral("httpStatus");
    case HttpErrorKind::transport: return QStringLiteral("transport");
    case HttpErrorKind::timeout: return QStringLiteral("timeout");
    case HttpErrorKind::tooLarge: return QStringLiteral("tooLarge");
    case HttpErrorKind::tooManyRedirects: return QStringLiteral("tooManyRedirects");
    case HttpErrorKind::refusedAddress: return QStringLiteral("refusedAddress");
    }
    // Reached only by a value outside the enumerators, since each of them has its case above.
    return {};
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    return findHeader(headers, name).value_or(QByteArray());
}
