#pragma once
// The popup request the traffic-inspection service puts in a bus message, decoded. It comes from
// another process: every field is read bounds-checked (common::ByteReader). A payload without the
// right signature and name is not one; a payload cut after its name keeps the fields read before the
// cut, and its session id then stays unknown.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace http_traffic {

inline constexpr uint64_t kPopupSignature = 0x9dddce5736084c03;
inline constexpr const char* kPopupPayloadName = "ignistraffic.msg-popup";
inline constexpr uint32_t kNoSession = 0xFFFFFFFF;

struct PopupPayload {
  std::u16string title;
  std::u16string text;
  uint32_t session_id = kNoSession;
};

// The request `data` holds (little-endian: the 64-bit signature; the name as a 32-bit signed byte
// count and its bytes; title and text as a 32-bit signed count of UTF-16 units and the units; the
// 32-bit session id). Nothing when the signature or the name is wrong or cut.
std::optional<PopupPayload> ReadPopupPayload(std::span<const uint8_t> data);

}  // namespace http_traffic
