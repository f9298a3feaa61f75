/*
 * Checks which addresses and URLs the three address policies let through. An empty refusal means
 * allowed, otherwise the text gives the reason. One table walks through the address ranges and
 * their edges, a second compares the exact refusal texts, and a third tests the URL rule, which is
 * the same for all three policies. The address checks parse text into an IpAddress first, just as
 * the URL checks start from a QUrl.
 */
#include "platform/net/AddressPolicy.h"

#include <gtest/gtest.h>

namespace {

// Expected answers for one address. trustedHosts() has no column because it accepts every address
// in the table.
struct AddressCase {
    const char* address;
    bool outsideAllows;
    bool testPolicyAllows;
};

class AddressPolicyAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressPolicyAddresses, OutsidePoliciesReachOnlyPublicAddresses) {
    const AddressCase c = GetParam();
    const IpAddress address = IpAddress::fromString(QString::fromLatin1(c.address));
    // An address that can't be parsed would be refused for that reason alone, and a typing error
    // in the table could then pass for a working range check.
    ASSERT_FALSE(address.isNull());
    EXPECT_EQ(AddressPolicy::outside().refusalForAddress(address).isEmpty(), c.outsideAllows);
    // This policy differs from outside() only for loopback addresses, including those carried
    // inside an IPv6 form. Private and link-local ones stay refused.
    EXPECT_EQ(AddressPolicy::outsideAllowingLoopbackForTests().refusalForAddress(address).isEmpty(),
              c.testPolicyAllows);
    EXPECT_TRUE(AddressPolicy::trustedHosts().refusalForAddress(address).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ranges, AddressPolicyAddresses, testing::Values(
    AddressCase{"93.184.216.34", true, true},
    AddressCase{"8.8.8.8", true, true},
    AddressCase{"172.32.0.1", true, true},           // just above 172.16/12
    AddressCase{"100.128.0.1", true, true},          // just above 100.64/10
    AddressCase{"2606:4700::1111", true, true},
    AddressCase{"127.0.0.1", false, true},
    AddressCase{"127.1.2.3", false, true},
    AddressCase{"::1", false, true},
    AddressCase{"::ffff:127.0.0.1", false, true},
    AddressCase{"10.0.0.1", false, false},
    AddressCase{"172.16.0.1", false, false},
    AddressCase{"172.31.255.255", false, false},
    AddressCase{"192.168.1.1", false, false},
    AddressCase{"100.64.0.1", false, false},
    AddressCase{"100.127.255.255", false, false},
    AddressCase{"169.254.169.254", false, false},
    AddressCase{"224.0.0.251", false, false},
    AddressCase{"255.255.255.255", false, false},
    AddressCase{"0.0.0.0", false, false},
    AddressCase{"::", false, false},
    AddressCase{"fd12:3456::1", false, false},
    AddressCase{"fe80::1", false, false},
    AddressCase{"ff02::1", false, false},
    AddressCase{"::ffff:10.0.0.1", false, false},
    AddressCase{"::ffff:169.254.1.1", false, false},
    // IPv4-compatible and NAT64 forms reach the IPv4 host they carry; site-local is local.
    AddressCase{"::127.0.0.1", false, true},
    AddressCase{"::10.0.0.1", false, false},
    AddressCase{"::8.8.8.8", true, true},
    AddressCase{"64:ff9b::7f00:1", false, true},
    AddressCase{"64:ff9b::192.168.0.1", false, false},
    AddressCase{"64:ff9b::8.8.8.8", true, true},
    AddressCase{"fec0::1", false, false},
    // 6to4 reaches the IPv4 address in its second and third groups
    AddressCase{"2002:7f00:1::1", false, true},
    AddressCase{"2002:c0a8:101::1", false, false},
    AddressCase{"2002:a00:1::1", false, false},
    AddressCase{"2002:808:808::1", true, true},
    // local-use NAT64, benchmarking, reserved and documentation ranges
    AddressCase{"64:ff9b:1::808:808", false, false},
    AddressCase{"64:ff9b:2::1", true, true},         // just above 64:ff9b:1::/48
    AddressCase{"198.18.0.1", false, false},
    AddressCase{"198.19.255.255", false, false},
    AddressCase{"198.20.0.1", true, true},           // just above 198.18/15
    AddressCase{"240.0.0.1", false, false},
    AddressCase{"254.255.255.255", false, false},
    AddressCase{"192.0.2.1", false, false},
    AddressCase{"198.51.100.7", false, false},
    AddressCase{"203.0.113.9", false, false},
    AddressCase{"2001:db8::1", false, false}));

TEST(AddressPolicyText, NamesTheAddressAndWhyItIsRefused) {
    const QString refusal = AddressPolicy::outside().refusalForAddress(IpAddress::fromString("192.168.1.1"));
    EXPECT_EQ(refusal, QStringLiteral("Refused address: 192.168.1.1 is a private address."));
}

// The address is named as the resolver's answer showed it, in the IPv6 forms too; one that
// cannot be read is refused whatever it might have been.
TEST(AddressPolicyText, NamesIpv6AndMappedAddressesAsWrittenAndRefusesAnUnreadableOne) {
    const struct {
        const char* address;
        const char* outsideRefusal;
        const char* testPolicyRefusal;
    } cases[] = {
        {"::ffff:10.0.0.1", "Refused address: ::ffff:10.0.0.1 is a private address.",
         "Refused address: ::ffff:10.0.0.1 is a private address."},
        {"0:0:0:0:0:ffff:7f00:1", "Refused address: ::ffff:127.0.0.1 is a loopback address.", ""},
        {"::1", "Refused address: ::1 is a loopback address.", ""},
        {"::", "Refused address: :: is an unspecified address.", "Refused address: :: is an unspecified address."},
        {"FE80::1", "Refused address: fe80::1 is a link-local address.",
         "Refused address: fe80::1 is a link-local address."},
        {"::10.0.0.1", "Refused address: ::10.0.0.1 is a private address.",
         "Refused address: ::10.0.0.1 is a private address."},
        {"64:ff9b::192.168.0.1", "Refused address: 64:ff9b::c0a8:1 is a private address.",
         "Refused address: 64:ff9b::c0a8:1 is a private address."},
        {"2002:7f00:1::1", "Refused address: 2002:7f00:1::1 is a loopback address.", ""},
        {"2001:db8:0:1:0:0:0:1", "Refused address: 2001:db8:0:1::1 is a documentation address.",
         "Refused address: 2001:db8:0:1::1 is a documentation address."},
        {"fe80::1%eth0", "Refused address: the host has no usable address.",
         "Refused address: the host has no usable address."},
        {"2606:4700::1111", "", ""},
    };
    for (const auto& c : cases) {
        const IpAddress address = IpAddress::fromString(QString::fromLatin1(c.address));
        // The whole sentence is compared, so a change of wording in AddressPolicy has to be made
        // here too.
        EXPECT_EQ(AddressPolicy::outside().refusalForAddress(address), QString::fromLatin1(c.outsideRefusal))
            << c.address;
        EXPECT_EQ(AddressPolicy::outsideAllowingLoopbackForTests().refusalForAddress(address),
                  QString::fromLatin1(c.testPolicyRefusal))
            << c.address;
    }
}

// This looks at scheme and host only; the address behind a host name is a matter for
// refusalForAddress(). Even trustedHosts(), which accepts every address above, refuses file and
// ftp URLs here.
TEST(AddressPolicyUrls, OnlyHttpAndHttpsWithAHostPassForEveryPolicy) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://example.org/a", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://example.org/", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/file", false},
        {"javascript:alert(1)", false},
        {"data:text/plain,hi", false},
        {"http:///nohost", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        for (const AddressPolicy& policy : {AddressPolicy::outside(), AddressPolicy::trustedHosts(),
                                            AddressPolicy::outsideAllowingLoopbackForTests()})
            EXPECT_EQ(policy.refusalForUrl(url).isEmpty(), c.allowed) << c.url;
    }
}

}
