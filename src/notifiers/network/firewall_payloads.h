#pragma once
// The events storage's firewall payloads (blocked_traffic.fbs, port_scan.fbs). They come from
// another component: each buffer is verified before anything is read from it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace firewall {

struct BlockedTrafficPayload {
  bool verified = false;
  // The blocked application's display name; nothing when the payload lacks it.
  std::optional<std::u16string> application_name;
};

// What a blocked-traffic payload tells; `verified` false when it is not one.
BlockedTrafficPayload ReadBlockedTraffic(std::span<const uint8_t> payload);

// Whether `payload` is a well-formed port-scan payload.
bool IsPortScanPayload(std::span<const uint8_t> payload);

}  // namespace firewall
