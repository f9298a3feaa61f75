#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>

// Header fields in the order they were given or received.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The first field of that name, compared case-insensitively as HTTP wants.
std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name);
