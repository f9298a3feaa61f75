/*
 * Gives the addresses of a host, either read directly from a literal or asked from the lookup, and
 * turns a timeout or a failed lookup into fields of the result.
 */
#include "platform/net/HostResolver.h"

#include "platform/net/HostLookup.h"

namespace HostResolver {

QCoro::Task<HostResolution> resolve(HostLookup& lookup, QString host, std::chrono::milliseconds timeout) {
    if (const IpAddress literal = IpAddress::fromString(host); !literal.isNull())
        co_return HostResolution{.addresses = {literal}};

    auto lookingUp = lookup.lookUp(host, timeout);
    const HostLookup::Answer answer = co_await lookingUp;
    if (answer.timedOut)
        co_return HostResolution{.timedOut = true};
    if (!answer.errorText.isEmpty() || answer.addresses.isEmpty()) {
        const QString why = answer.errorText.isEmpty() ? QStringLiteral("it has no address") : answer.errorText;
        co_return HostResolution{.errorText = QStringLiteral("Host %1 not found: %2").arg(host, why)};
    }
    HostResolution resolution;
    // Unreadable entries stay in the list instead of being skipped, so the caller's check meets
    // them too.
    for (const QString& address : answer.addresses)
        resolution.addresses.append(IpAddress::fromString(address));
    co_return resolution;
}

}
