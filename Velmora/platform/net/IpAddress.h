#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// An IPv4 or IPv6 address as its bytes, read and written as the C library does. A text that
// is no plain address (a name, a scope id, a prefix) gives the null address.
class IpAddress {
public:
    enum class Family { none, ipv4, ipv6 };

    IpAddress() = default;
    static IpAddress fromString(const QString& text);

    bool isNull() const { return m_family == Family::none; }
    Family family() const { return m_family; }
    bool isLoopback() const;
    // Whether the first `prefixLength` bits are those of `network`, of the same family.
    bool isInSubnet(const IpAddress& network, int prefixLength) const;
    // The IPv4 address in the four bytes at `offset` of an IPv6 address; null otherwise.
    IpAddress embeddedIpv4(int offset) const;
    // Empty for the null address.
    QString toString() const;

    bool operator==(const IpAddress&) const = default;

private:
    static constexpr int kBytes = 16;

    Family m_family = Family::none;
    std::array<quint8, kBytes> m_bytes{};  // an IPv4 address in the first four
};
