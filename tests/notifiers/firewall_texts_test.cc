/*
 * Checks the firewall's display texts: protocol and port numbers carry a name only when they are
 * known, addresses carry a prefix only when the mask or prefix length gives one, and application
 * names are cut to thirty UTF-16 units with both ends kept. Each test runs a table of inputs
 * through one function. It compares the results narrowed to UTF-8, so a failure prints readable
 * text.
 */
#include "notifiers/network/firewall_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "common/utf.h"

namespace firewall {
namespace {

// Readable failure messages: the texts are ASCII.
std::string Narrow(const std::u16string& text) { return common::Utf16ToUtf8(text); }

// Only the IPv4 fields are set; the other members of Address are value-initialized.
Address V4(uint32_t address, uint32_t mask) { return Address{.ipv4 = true, .v4 = address, .v4_mask = mask}; }

Address V6(std::array<uint8_t, 16> bytes, uint8_t prefix) {
  return Address{.ipv4 = false, .v6 = bytes, .v6_prefix = prefix};
}

TEST(FirewallTexts, ProtocolsAreNamedWithTheirNumber) {
  const struct {
    uint8_t protocol;
    std::u16string expected;
  } cases[] = {{6, u"TCP (6)"},      {17, u"UDP (17)"}, {1, u"ICMP (1)"}, {58, u"ICMP6 (58)"},
               {112, u"VRRP (112)"}, {51, u"AH (51)"},  {0, u"0"},        {3, u"3"},
               {111, u"111"},        {113, u"113"},     {255, u"255"}};
  // Unknown numbers, including 0 and 255, show the bare number, with no name or parentheses.
  for (const auto& c : cases) EXPECT_EQ(Narrow(ProtocolText(c.protocol)), Narrow(c.expected)) << int{c.protocol};
}

TEST(FirewallTexts, WellKnownPortsAreNamedWithTheirNumber) {
  const struct {
    uint16_t port;
    std::u16string expected;
  } cases[] = {
      {3389, u"RDP (3389)"},  {20, u"FTP (20)"},     {21, u"FTP (21)"}, {68, u"DHCP (68)"}, {138, u"NetBIOS DDS (138)"},
      {88, u"Kerberos (88)"}, {443, u"HTTPS (443)"}, {8080, u"8080"},   {0, u"0"},          {19, u"19"},
      {3390, u"3390"},        {65535, u"65535"}};
  for (const auto& c : cases) EXPECT_EQ(Narrow(PortText(c.port)), Narrow(c.expected)) << c.port;
}

// A prefix is shown only when the mask is a run of leading ones followed by zeros, and is neither
// all ones nor zero. For example 0xFFFFFF00 has 24 leading ones, giving /24, while 0xFF00FF00 and
// 0x00FFFFFF show the bare address. The address is printed most significant byte first, so
// 0x0A000001 becomes 10.0.0.1.
TEST(FirewallTexts, Ipv4ShowsAPrefixOnlyForAProperPartialMask) {
  const struct {
    uint32_t address;
    uint32_t mask;
    std::u16string expected;
  } cases[] = {
      {0x0A000001, 0xFFFFFF00, u"10.0.0.1/24"},
      {0xC0A801FE, 0xFFFF0000, u"192.168.1.254/16"},
      {0x0A000001, 0x80000000, u"10.0.0.1/1"},
      {0x0A000001, 0xFFFFFFFE, u"10.0.0.1/31"},
      {0x0A000001, 0xFFFFFFFF, u"10.0.0.1"},  // the whole address: no network to show
      {0x0A000001, 0x00000000, u"10.0.0.1"},
      {0x0A000001, 0xFF00FF00, u"10.0.0.1"},  // a zero between ones is no network mask
      {0x0A000001, 0x0000FF00, u"10.0.0.1"},
      {0x0A000001, 0x00FFFFFF, u"10.0.0.1"},
      {0xFFFFFFFF, 0, u"255.255.255.255"},
      {0x00000000, 0, u"0.0.0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(AddressText(V4(c.address, c.mask))), Narrow(c.expected)) << std::hex << c.address << "/" << c.mask;
  }
}

// Each pair of bytes becomes four uppercase hex digits, with no zero groups left out. A prefix of
// 0, or one above 128, adds no suffix.
TEST(FirewallTexts, Ipv6ShowsEightFullGroupsAndAPrefixOfOneTo128) {
  constexpr std::array<uint8_t, 16> kLinkLocal = {0xFE, 0x80, 0,    0,    0,    0,    0,    0,
                                                  0x02, 0x02, 0xB3, 0xFF, 0xFE, 0x1E, 0x83, 0x29};
  const struct {
    uint8_t prefix;
    std::u16string suffix;
  } cases[] = {{0, u""}, {1, u"/1"}, {64, u"/64"}, {128, u"/128"}, {129, u""}, {255, u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(AddressText(V6(kLinkLocal, c.prefix))),
              Narrow(u"FE80:0000:0000:0000:0202:B3FF:FE1E:8329" + c.suffix))
        << int{c.prefix};
  }
  EXPECT_EQ(Narrow(AddressText(V6({}, 0))), "0000:0000:0000:0000:0000:0000:0000:0000");
  EXPECT_EQ(Narrow(AddressText(V6(
                {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}, 0))),
            "ABCD:EF01:2345:6789:ABCD:EF01:2345:6789");
}

// A name longer than thirty units keeps its first twelve units, then three dots, then its last
// fifteen units: 12 + 3 + 15 = 30. The 31-unit name loses "mnop" from its middle.
TEST(FirewallTexts, NamesLongerThanThirtyUnitsKeepTheirEnds) {
  const std::u16string thirty = u"abcdefghijklmnopqrstuvwxyz0123";
  const struct {
    std::u16string name;
    std::u16string expected;
  } cases[] = {
      {u"", u""},
      {u"svchost.exe", u"svchost.exe"},
      {thirty, thirty},
      {thirty + u"4", u"abcdefghijkl...qrstuvwxyz01234"},
      {u"C:\\Program Files\\Example Corp\\Browser\\bin\\browser.exe", u"C:\\Program F...bin\\browser.exe"},
  };
  for (const auto& c : cases) {
    const std::u16string shortened = ShortenedApplicationName(c.name);
    EXPECT_EQ(Narrow(shortened), Narrow(c.expected));
    EXPECT_LE(shortened.size(), 30u);
  }
}

}  // namespace
}  // namespace firewall
