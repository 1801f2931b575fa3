/*
 * Formats alert record fields as text. Protocol and port numbers get a name from fixed lookup
 * tables, and addresses are written as dotted IPv4 or full hex IPv6 with an optional prefix.
 */
#include "notifiers/network/firewall_texts.h"

#include <array>
#include <bit>

#include "common/text_utils.h"

namespace firewall {
namespace {

struct NamedNumber {
  uint16_t number;
  std::u16string_view name;
};

constexpr std::array<NamedNumber, 9> kProtocols{{
    {1, u"ICMP"},
    {2, u"IGMP"},
    {6, u"TCP"},
    {17, u"UDP"},
    {47, u"GRE"},
    {50, u"ESP"},
    {51, u"AH"},
    {58, u"ICMP6"},
    {112, u"VRRP"},
}};

constexpr std::array<NamedNumber, 25> kPorts{{
    {20, u"FTP"},         {21, u"FTP"},    {22, u"SSH"},    {25, u"SMTP"},        {53, u"DNS"},
    {67, u"DHCP"},        {68, u"DHCP"},   {69, u"TFTP"},   {80, u"HTTP"},        {88, u"Kerberos"},
    {110, u"POP3"},       {123, u"NTP"},   {135, u"RPC"},   {137, u"NetBIOS NS"}, {138, u"NetBIOS DDS"},
    {139, u"NetBIOS SS"}, {143, u"IMAP4"}, {194, u"IRC"},   {220, u"IMAP3"},      {443, u"HTTPS"},
    {445, u"SMB"},        {500, u"IKE"},   {1701, u"L2TP"}, {1723, u"PPTP"},      {3389, u"RDP"},
}};

// "name (number)" for a number in `names`, the number alone otherwise.
template <size_t N>
std::u16string NumberText(uint16_t number, const std::array<NamedNumber, N>& names) {
  // A linear search where the first entry with the number wins, so 443 gives "HTTPS (443)".
  const std::u16string digits = common::ToDecimal(uint64_t{number});
  for (const NamedNumber& named : names) {
    if (named.number == number) return std::u16string(named.name) + u" (" + digits + u")";
  }
  return digits;
}

// The prefix length a mask stands for, or 0 when it shows none: the mask is empty, full, or has a
// hole above its lowest one bit (not a network mask).
int ShownPrefixLength(uint32_t mask) {
  if (mask == 0) return 0;
  const int zeros_below = std::countr_zero(mask);
  // A network mask equals all ones shifted left by its trailing zeros: 0xFFFFFF00 has 8 zeros and
  // matches, giving 24, while 0xFF00FF00 also has 8 zeros but differs from 0xFFFFFF00, giving 0.
  if (mask != UINT32_MAX << zeros_below) return 0;
  // A full mask has no trailing zeros and shows no prefix, so /32 is never written.
  return zeros_below == 0 ? 0 : 32 - zeros_below;
}

std::u16string Ipv4Text(uint32_t address, uint32_t mask) {
  std::u16string text;
  // The most significant byte comes first: 0x0A000001 gives 10.0.0.1.
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += u'.';
    text += common::ToDecimal(uint64_t{(address >> shift) & 0xFFu});
  }
  if (const int prefix = ShownPrefixLength(mask); prefix != 0) text += u"/" + common::ToDecimal(uint64_t(prefix));
  return text;
}

std::u16string Ipv6Text(const std::array<uint8_t, 16>& bytes, uint8_t prefix) {
  constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
  std::u16string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A colon before every even byte index after the first gives eight groups of two bytes each.
    if (i != 0 && i % 2 == 0) text += u':';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  // A prefix of 0 or above 128 is not shown.
  if (prefix >= 1 && prefix <= 128) text += u"/" + common::ToDecimal(uint64_t{prefix});
  return text;
}

}  // namespace

std::u16string ProtocolText(uint8_t protocol) { return NumberText(protocol, kProtocols); }

std::u16string PortText(uint16_t port) { return NumberText(port, kPorts); }

std::u16string AddressText(const Address& address) {
  return address.ipv4 ? Ipv4Text(address.v4, address.v4_mask) : Ipv6Text(address.v6, address.v6_prefix);
}

std::u16string ShortenedApplicationName(std::u16string_view name) {
  constexpr size_t kMaxLength = 30;
  constexpr size_t kHead = 12;
  constexpr size_t kTail = 15;
  if (name.size() <= kMaxLength) return std::u16string(name);
  // A 40-unit name keeps units 0 to 11 and its last 15, giving 12 + 3 + 15 = 30 units.
  return std::u16string(name.substr(0, kHead)) + u"..." + std::u16string(name.substr(name.size() - kTail));
}

}  // namespace firewall
