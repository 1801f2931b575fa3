/*
 * Reads the two firewall event payloads through the generated flatbuffers verifiers, and reads a
 * buffer's fields only after the buffer verifies.
 */
#include "notifiers/network/firewall_payloads.h"

#include "common/text_utils.h"
#include "notifiers/network/blocked_traffic_generated.h"
#include "notifiers/network/port_scan_generated.h"

namespace firewall {

BlockedTrafficPayload ReadBlockedTraffic(std::span<const uint8_t> payload) {
  flatbuffers::Verifier verifier(payload.data(), payload.size());
  // An empty or malformed buffer gives the default result, with verified false and no name.
  if (payload.empty() || !payload::VerifyBlockedTrafficBuffer(verifier)) return {};
  BlockedTrafficPayload read{.verified = true};
  const payload::BlockedTraffic* root = payload::GetBlockedTraffic(payload.data());
  if (root->application() != nullptr && root->application()->display_name() != nullptr) {
    const flatbuffers::String* name = root->application()->display_name();
    // The name's bytes are decoded as UTF-16LE; when the application or its name is absent,
    // application_name stays empty while verified is true.
    read.application_name =
        common::Utf16LeText({reinterpret_cast<const uint8_t*>(name->data()), static_cast<size_t>(name->size())});
  }
  return read;
}

bool IsPortScanPayload(std::span<const uint8_t> payload) {
  flatbuffers::Verifier verifier(payload.data(), payload.size());
  return !payload.empty() && payload::VerifyPortScanBuffer(verifier);
}

}  // namespace firewall
