/*
 * Judges a request target in two steps, first the form of its URL and then the addresses its host
 * stands for, and answers with the reason for a refusal or an empty text. An address is first
 * reduced to the host it really leads to, then tested for loopback and then against a table of
 * ranges. The reach set by the factory functions affects only the address step; the URL rules hold
 * for each policy.
 */
#include "platform/net/AddressPolicy.h"

#include <QStringList>
#include <array>

namespace {

struct Range {
    const char* network;
    int prefixLength;
    const char* kind;
};

// Ranges that lead to this machine, the local network or nowhere in particular.
constexpr std::array kNonPublicRanges{
    Range{"0.0.0.0", 8, "an unspecified"},
    Range{"10.0.0.0", 8, "a private"},
    Range{"100.64.0.0", 10, "a shared (CGNAT)"},
    Range{"169.254.0.0", 16, "a link-local"},
    Range{"172.16.0.0", 12, "a private"},
    Range{"192.0.0.0", 24, "a reserved"},
    Range{"192.0.2.0", 24, "a documentation"},
    Range{"192.168.0.0", 16, "a private"},
    Range{"198.18.0.0", 15, "a benchmarking"},
    Range{"198.51.100.0", 24, "a documentation"},
    Range{"203.0.113.0", 24, "a documentation"},
    Range{"224.0.0.0", 4, "a multicast"},
    Range{"255.255.255.255", 32, "a broadcast"},
    Range{"240.0.0.0", 4, "a reserved"},
    Range{"::", 128, "an unspecified"},
    Range{"64:ff9b:1::", 48, "a local translation (NAT64)"},
    Range{"2001:db8::", 32, "a documentation"},
    Range{"fc00::", 7, "a private"},
    Range{"fe80::", 10, "a link-local"},
    Range{"fec0::", 10, "a site-local"},
    Range{"ff00::", 8, "a multicast"},
};

bool isIn(const IpAddress& address, const char* network, int prefixLength) {
    return address.isInSubnet(IpAddress::fromString(QString::fromLatin1(network)), prefixLength);
}

// IPv6 addresses that carry an IPv4 address and reach that host: in their last 32 bits
// IPv4-mapped (::ffff:a.b.c.d), IPv4-compatible (::a.b.c.d) and NAT64 (64:ff9b::a.b.c.d);
// right after the prefix 6to4 (2002:aabb:ccdd::).
IpAddress unmapped(const IpAddress& address) {
    if (address.family() != IpAddress::Family::ipv6)
        return address;
    const bool unspecifiedOrLoopback = isIn(address, "::", 128) || address.isLoopback();
    if (isIn(address, "::ffff:0:0", 96) || (isIn(address, "::", 96) && !unspecifiedOrLoopback)
        || isIn(address, "64:ff9b::", 96))
        return address.embeddedIpv4(12);
    // Here the IPv4 part follows the two prefix bytes: 2002:a00:5:: also becomes 10.0.0.5.
    if (isIn(address, "2002::", 16))
        return address.embeddedIpv4(2);
    return address;
}

const char* nonPublicKind(const IpAddress& address) {
    for (const Range& range : kNonPublicRanges) {
        if (isIn(address, range.network, range.prefixLength))
            return range.kind;
    }
    return nullptr;
}

}

AddressPolicy::AddressPolicy(Reach reach) : m_reach(reach) {}

AddressPolicy AddressPolicy::outside() {
    return AddressPolicy(Reach::publicOnly);
}

AddressPolicy AddressPolicy::trustedHosts() {
    return AddressPolicy(Reach::anyAddress);
}

AddressPolicy AddressPolicy::outsideAllowingLoopbackForTests() {
    return AddressPolicy(Reach::publicAndLoopback);
}

bool AddressPolicy::checksAddresses() const {
    return m_reach != Reach::anyAddress;
}

QString AddressPolicy::refusalForUrl(const QUrl& url) const {
    if (!url.isValid())
        return QStringLiteral("Refused address: \"%1\" is not a valid URL.").arg(url.toString());
    const QString scheme = url.scheme();
    // QUrl lowers the scheme when it parses, so "HTTP" passes too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Refused address: the scheme \"%1\" is not allowed, only http and https.")
            .arg(scheme);
    if (url.host().isEmpty())
        return QStringLiteral("Refused address: \"%1\" names no host.").arg(url.toString());
    return {};
}

QString AddressPolicy::refusalForAddress(const IpAddress& address) const {
    if (m_reach == Reach::anyAddress)
        return {};
    // The decision is made on the carried address, while the messages name the address as it was
    // given.
    const IpAddress target = unmapped(address);
    if (target.isNull())
        return QStringLiteral("Refused address: the host has no usable address.");
    // The table has no loopback range, so loopback has to be settled here, before the lookup below
    // would let it pass.
    if (target.isLoopback()) {
        if (m_reach == Reach::publicAndLoopback)
            return {};
        return QStringLiteral("Refused address: %1 is a loopback address.").arg(address.toString());
    }
    if (const char* kind = nonPublicKind(target))
        return QStringLiteral("Refused address: %1 is %2 address.")
            .arg(address.toString(), QLatin1String(kind));
    return {};
}
