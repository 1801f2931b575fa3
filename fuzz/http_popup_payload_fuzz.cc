// The traffic-inspection service's popup payload with any bytes. No read may go outside the input; a
// payload is only one when it starts with the signature, and its texts never hold more units than
// the input has room for.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "notifiers/threats/http_popup_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<http_traffic::PopupPayload> payload =
      http_traffic::ReadPopupPayload(std::span<const uint8_t>(data, size));
  if (!payload) return 0;
  const size_t name_size = std::strlen(http_traffic::kPopupPayloadName);
  if (size < 8 + 4 + name_size) __builtin_trap();
  uint64_t signature = 0;
  for (size_t i = 0; i < 8; ++i) signature |= static_cast<uint64_t>(data[i]) << (8 * i);
  if (signature != http_traffic::kPopupSignature) __builtin_trap();
  if (std::memcmp(data + 12, http_traffic::kPopupPayloadName, name_size) != 0) __builtin_trap();
  if ((payload->title.size() + payload->text.size()) * 2 > size - 12 - name_size) __builtin_trap();
  return 0;
}
