#pragma once

#include "platform/net/IpAddress.h"

#include <QList>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

class HostLookup;

struct HostResolution {
    // An address the resolver gave that cannot be read (one with a scope id) is a null one,
    // which no policy lets through.
    QList<IpAddress> addresses;
    bool timedOut = false;
    QString errorText;  // set when the name could not be resolved

    bool operator==(const HostResolution&) const = default;
};

// Resolves a host name without blocking the thread. An IP literal is taken as it is:
// asking the resolver about it would start a reverse lookup.
namespace HostResolver {
QCoro::Task<HostResolution> resolve(HostLookup& lookup, QString host, std::chrono::milliseconds timeout);
}
