#pragma once
// The texts a firewall alert shows for the fields of its record.

#include <cstdint>
#include <string>
#include <string_view>

#include "notifiers/network/firewall_alert_record.h"

namespace firewall {

// A protocol with a name as "TCP (6)"; any other number alone ("0").
std::u16string ProtocolText(uint8_t protocol);

// A well-known port as "RDP (3389)"; any other port alone ("8080").
std::u16string PortText(uint16_t port);

// IPv4 as "10.0.0.1/24": the prefix is shown only for a contiguous mask shorter than 32 bits and not
// empty. IPv6 as eight groups of four upper-case digits, unshortened, with "/prefix" for a prefix of
// 1 to 128.
std::u16string AddressText(const Address& address);

// A name longer than 30 code units as its first 12, "..." and its last 15; others unchanged.
std::u16string ShortenedApplicationName(std::u16string_view name);

}  // namespace firewall
