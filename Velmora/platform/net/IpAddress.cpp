/*
 * Parses, compares and prints addresses held with their most significant byte first, so that a
 * prefix is compared from the front of the array. The family says how many bytes count; an IPv4
 * address leaves the other twelve zero, which lets equality compare the whole array.
 */
#include "platform/net/IpAddress.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {
int familyBytes(IpAddress::Family family) {
    return family == IpAddress::Family::ipv4 ? 4 : family == IpAddress::Family::ipv6 ? 16 : 0;
}

int systemFamily(IpAddress::Family family) {
    return family == IpAddress::Family::ipv4 ? AF_INET : AF_INET6;
}
}

IpAddress IpAddress::fromString(const QString& text) {
    const QByteArray latin = text.toLatin1();
    // The C library would stop reading at a NUL and take what came before it.
    if (latin.contains('\0'))
        return {};
    IpAddress address;
    for (const Family family : {Family::ipv4, Family::ipv6}) {
        if (inet_pton(systemFamily(family), latin.constData(), address.m_bytes.data()) == 1) {
            address.m_family = family;
            return address;
        }
    }
    return {};
}

bool IpAddress::isLoopback() const {
    if (m_family == Family::ipv4)
        return m_bytes[0] == 127;
    static const IpAddress ipv6Loopback = fromString(QStringLiteral("::1"));
    return *this == ipv6Loopback;
}

bool IpAddress::isInSubnet(const IpAddress& network, int prefixLength) const {
    if (isNull() || network.m_family != m_family || prefixLength < 0 || prefixLength > familyBytes(m_family) * 8)
        return false;
    // For fe80::/10 this is 1 whole byte and 2 bits over: byte 0 must be equal, then mask 0xc0
    // compares the top two bits of byte 1.
    const int wholeBytes = prefixLength / 8;
    if (!std::equal(m_bytes.begin(), m_bytes.begin() + wholeBytes, network.m_bytes.begin()))
        return false;
    const int restBits = prefixLength % 8;
    // Also keeps a full-length prefix in range: at 128 bits, wholeBytes is 16, one past the last
    // byte.
    if (restBits == 0)
        return true;
    const quint8 mask = quint8(0xff << (8 - restBits));
    return (m_bytes[wholeBytes] & mask) == (network.m_bytes[wholeBytes] & mask);
}

IpAddress IpAddress::embeddedIpv4(int offset) const {
    if (m_family != Family::ipv6 || offset < 0 || offset > kBytes - 4)
        return {};
    IpAddress ipv4;
    ipv4.m_family = Family::ipv4;
    std::copy_n(m_bytes.begin() + offset, 4, ipv4.m_bytes.begin());
    return ipv4;
}

QString IpAddress::toString() const {
    if (isNull())
        return {};
    char text[INET6_ADDRSTRLEN];
    if (!inet_ntop(systemFamily(m_family), m_bytes.data(), text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}
