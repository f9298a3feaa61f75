/*
 * Pins down how IpAddress reads, writes and compares addresses, the ground on which an address
 * policy can decide. Text goes in through fromString(), and the result is checked by its family,
 * its written form, its place in a subnet and the IPv4 address it may carry. Text that can't be
 * read gives the null address, which has no family, writes as an empty string and lies in no
 * subnet.
 */
#include "platform/net/IpAddress.h"

#include <gtest/gtest.h>

namespace {

IpAddress ip(const char* text) {
    return IpAddress::fromString(QString::fromLatin1(text));
}

// Written as the refusals showed them before: lower case, the longest run of two or more
// zero groups shortened (the first of equals), an IPv4 tail in the mapped and compatible forms.
TEST(IpAddressText, ReadsPlainAddressesAndWritesThemAsBefore) {
    const struct {
        const char* text;
        IpAddress::Family family;
        const char* written;
    } cases[] = {
        {"93.184.216.34", IpAddress::Family::ipv4, "93.184.216.34"},
        {"0.0.0.0", IpAddress::Family::ipv4, "0.0.0.0"},
        {"255.255.255.255", IpAddress::Family::ipv4, "255.255.255.255"},
        {"::", IpAddress::Family::ipv6, "::"},
        {"::1", IpAddress::Family::ipv6, "::1"},
        {"FE80::ABCD", IpAddress::Family::ipv6, "fe80::abcd"},
        {"::ffff:10.0.0.1", IpAddress::Family::ipv6, "::ffff:10.0.0.1"},
        {"0:0:0:0:0:ffff:7f00:1", IpAddress::Family::ipv6, "::ffff:127.0.0.1"},
        {"::ffff:0.0.0.0", IpAddress::Family::ipv6, "::ffff:0.0.0.0"},
        {"::10.0.0.1", IpAddress::Family::ipv6, "::10.0.0.1"},
        {"::0.0.1.0", IpAddress::Family::ipv6, "::100"},
        {"64:ff9b::192.168.0.1", IpAddress::Family::ipv6, "64:ff9b::c0a8:1"},
        {"2002:c0a8:101:0:0:0:0:1", IpAddress::Family::ipv6, "2002:c0a8:101::1"},
        {"2001:db8:0:1:0:0:0:1", IpAddress::Family::ipv6, "2001:db8:0:1::1"},
        {"1:0:0:2:0:0:0:3", IpAddress::Family::ipv6, "1:0:0:2::3"},
        {"1:0:0:2:0:0:3:4", IpAddress::Family::ipv6, "1::2:0:0:3:4"},
        {"0:0:0:0:0:1:0:0", IpAddress::Family::ipv6, "::1:0:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IpAddress address = ip(c.text);
        EXPECT_EQ(address.family(), c.family);
        EXPECT_EQ(address.toString(), QString::fromLatin1(c.written));
        // The written form must lead back to an equal address, so equality rests on the value and
        // not on the spelling that was read.
        EXPECT_EQ(ip(c.written), address) << "read back";
    }
}

// No name, prefix, scope id or short form passes as an address: the resolver's answers are
// read with this, and an address it cannot read must never be taken for another.
TEST(IpAddressText, AnythingButAPlainAddressIsNull) {
    for (const char* text : {"", "example.org", "localhost", "1.2.3", "256.1.1.1", "127.1", "01.2.3.4", " 1.2.3.4",
                             "1.2.3.4 ", "10.0.0.0/8", "fe80::1%eth0", "fe80::1%2", "[::1]", "::ffff:1.2.3.4.5",
                             "1:2:3:4:5:6:7:8:9", "1::2::3", "0x7f.0.0.1"}) {
        const IpAddress address = ip(text);
        EXPECT_TRUE(address.isNull()) << text;
        EXPECT_EQ(address.family(), IpAddress::Family::none) << text;
        EXPECT_EQ(address.toString(), QString()) << text;
    }
    // A parser that stops at the zero character would see just 10.0.0.1. The string is put
    // together here because ip() takes a C string, which would itself end at that point.
    EXPECT_TRUE(IpAddress::fromString(QStringLiteral("10.0.0.1") + QChar(0) + QStringLiteral(".example.org")).isNull());
}

TEST(IpAddressSubnets, ComparesTheLeadingBitsOfTheSameFamily) {
    const struct {
        const char* address;
        const char* network;
        int prefixLength;
        bool inside;
    } cases[] = {
        {"10.255.0.1", "10.0.0.0", 8, true},
        {"11.0.0.1", "10.0.0.0", 8, false},
        {"172.31.255.255", "172.16.0.0", 12, true},
        {"172.32.0.0", "172.16.0.0", 12, false},
        {"100.127.255.255", "100.64.0.0", 10, true},
        {"100.128.0.0", "100.64.0.0", 10, false},
        {"100.63.255.255", "100.64.0.0", 10, false},
        {"8.8.8.8", "8.8.8.8", 32, true},
        {"8.8.8.9", "8.8.8.8", 32, false},
        {"1.2.3.4", "0.0.0.0", 0, true},
        {"febf:ffff::1", "fe80::", 10, true},
        {"fec0::1", "fe80::", 10, false},
        {"fd00::1", "fc00::", 7, true},
        {"fe00::1", "fc00::", 7, false},
        {"64:ff9b:1:ffff::1", "64:ff9b:1::", 48, true},
        {"64:ff9b:2::1", "64:ff9b:1::", 48, false},
        {"::1", "::1", 128, true},
        {"::2", "::1", 128, false},
        {"::ffff:10.0.0.1", "10.0.0.0", 8, false},  // the families differ
        {"10.0.0.1", "::ffff:10.0.0.0", 104, false},
        {"10.0.0.1", "10.0.0.0", 33, false},        // no such prefix
        {"10.0.0.1", "10.0.0.0", -1, false},
        {"", "0.0.0.0", 0, false},                  // the null address is in none
        {"", "::", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ip(c.address).isInSubnet(ip(c.network), c.prefixLength), c.inside)
            << c.address << " in " << c.network << "/" << c.prefixLength;
}

TEST(IpAddressParts, TheIpv4AddressInsideAnIpv6OneAndLoopback) {
    // The argument is a byte offset into the 16 bytes, and four bytes are read from there. In
    // 2002:c0a8:101::1 offset 2 gives c0 a8 01 01, so 192.168.1.1. The last offset that fits is
    // 12; 13 would need a 17th byte.
    EXPECT_EQ(ip("::ffff:10.0.0.1").embeddedIpv4(12), ip("10.0.0.1"));
    EXPECT_EQ(ip("64:ff9b::7f00:1").embeddedIpv4(12), ip("127.0.0.1"));
    EXPECT_EQ(ip("2002:c0a8:101::1").embeddedIpv4(2), ip("192.168.1.1"));
    EXPECT_TRUE(ip("::1").embeddedIpv4(13).isNull()) << "past the end";
    EXPECT_TRUE(ip("10.0.0.1").embeddedIpv4(0).isNull()) << "an IPv4 address carries none";

    for (const char* loopback : {"127.0.0.1", "127.255.255.254", "::1"})
        EXPECT_TRUE(ip(loopback).isLoopback()) << loopback;
    // The mapped form reaches loopback only once the policy unmaps it.
    for (const char* other : {"128.0.0.1", "126.255.255.255", "::2", "::ffff:127.0.0.1", "::", ""})
        EXPECT_FALSE(ip(other).isLoopback()) << other;
}

}
