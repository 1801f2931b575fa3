// Untrusted events-storage payloads of the firewall: a buffer that does not verify is refused, and
// one that does is read without going outside it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "notifiers/network/firewall_payloads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> payload(data, size);
  const firewall::BlockedTrafficPayload blocked = firewall::ReadBlockedTraffic(payload);
  if (!blocked.verified && blocked.application_name) __builtin_trap();
  // A name is at most half the buffer's bytes: two per code unit.
  if (blocked.application_name && blocked.application_name->size() * 2 > size) __builtin_trap();
  firewall::IsPortScanPayload(payload);
  return 0;
}
