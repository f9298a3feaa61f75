#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>

struct HostResolution {
    QList<QHostAddress> addresses;
    bool timedOut = false;
    QString errorText;  // set when the name could not be resolved

    bool operator==(const HostResolution&) const = default;
};

// Resolves a host name without blocking the thread. An IP literal is taken as it is:
// asking the resolver about it would start a reverse lookup.
namespace HostResolver {
QCoro::Task<HostResolution> resolve(QString host, std::chrono::milliseconds timeout);
}
