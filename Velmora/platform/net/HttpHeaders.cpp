/*
 * Looks a field up by linear scan; a present but empty value is not nullopt.
 */
#include "platform/net/HttpHeaders.h"

std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}
