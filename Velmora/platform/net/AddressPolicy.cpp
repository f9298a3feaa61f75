#include "platform/net/AddressPolicy.h"

#include <QStringList>
#include <array>

namespace {

struct Range {
    const char* subnet;
    const char* kind;
};

// Ranges that lead to this machine, the local network or nowhere in particular.
constexpr std::array kNonPublicRanges{
    Range{"0.0.0.0/8", "an unspecified"},
    Range{"10.0.0.0/8", "a private"},
    Range{"100.64.0.0/10", "a shared (CGNAT)"},
    Range{"169.254.0.0/16", "a link-local"},
    Range{"172.16.0.0/12", "a private"},
    Range{"192.168.0.0/16", "a private"},
    Range{"224.0.0.0/4", "a multicast"},
    Range{"255.255.255.255/32", "a broadcast"},
    Range{"::/128", "an unspecified"},
    Range{"fc00::/7", "a private"},
    Range{"fe80::/10", "a link-local"},
    Range{"ff00::/8", "a multicast"},
};

// An IPv4-mapped IPv6 address (::ffff:a.b.c.d) reaches the IPv4 host it carries.
QHostAddress unmapped(const QHostAddress& address) {
    bool isMapped = false;
    const quint32 ipv4 = address.toIPv4Address(&isMapped);
    if (address.protocol() == QAbstractSocket::IPv6Protocol && isMapped)
        return QHostAddress(ipv4);
    return address;
}

const char* nonPublicKind(const QHostAddress& address) {
    for (const Range& range : kNonPublicRanges) {
        if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(range.subnet))))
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
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Refused address: the scheme \"%1\" is not allowed, only http and https.")
            .arg(scheme);
    if (url.host().isEmpty())
        return QStringLiteral("Refused address: \"%1\" names no host.").arg(url.toString());
    return {};
}

QString AddressPolicy::refusalForAddress(const QHostAddress& address) const {
    if (m_reach == Reach::anyAddress)
        return {};
    const QHostAddress target = unmapped(address);
    if (target.isNull())
        return QStringLiteral("Refused address: the host has no usable address.");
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
