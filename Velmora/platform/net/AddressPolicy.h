#pragma once

#include "platform/net/IpAddress.h"

#include <QString>
#include <QUrl>

// Which targets a request may reach. Addresses that come from outside (a link in a message,
// a search hit) must not reach this machine or the local network; the configured service
// hosts are the user's own choice and may point anywhere.
class AddressPolicy {
public:
    static AddressPolicy outside();
    static AddressPolicy trustedHosts();
    // Like outside(), but a loopback fixture server may be reached.
    static AddressPolicy outsideAllowingLoopbackForTests();

    // Whether the host must be resolved and every address checked before connecting.
    bool checksAddresses() const;
    // Empty when the URL's form is acceptable, else why it is refused.
    QString refusalForUrl(const QUrl& url) const;
    // Empty when the address may be reached, else why it is refused; the null address never may.
    QString refusalForAddress(const IpAddress& address) const;

    bool operator==(const AddressPolicy&) const = default;

private:
    enum class Reach { anyAddress, publicOnly, publicAndLoopback };
    explicit AddressPolicy(Reach reach);

    Reach m_reach;
};
