#include "notifiers/threats/http_popup_payload.h"

#include "common/byte_reader.h"

namespace http_traffic {

std::optional<PopupPayload> ReadPopupPayload(std::span<const uint8_t> data) {
  common::ByteReader reader(data);
  uint64_t signature = 0;
  std::string name;
  if (!reader.Read(signature) || signature != kPopupSignature) return std::nullopt;
  if (!reader.ReadCountedBytes(name) || name != kPopupPayloadName) return std::nullopt;
  PopupPayload payload;
  // Once the reader is past the end every later read fails and leaves its field as it is.
  reader.ReadCountedUtf16(payload.title);
  reader.ReadCountedUtf16(payload.text);
  reader.Read(payload.session_id);
  return payload;
}

}  // namespace http_traffic
