#pragma once
// An online-banking alert as the suite's online-banking protection serializes it: little-endian,
// without padding, strings as a 32-bit count of UTF-16 units followed by the units.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct CQELAlert {
  int32_t ask_user = 0;  // non-zero: ask with a popup; zero: start the secure browser at once
  std::u16string url;
  std::u16string user;
  int32_t process_id = 0;        // of the process that opened the site
  uint32_t session_id = 0;       // of the event; 0xFFFFFFFF: not known
  std::u16string application;    // path of the process that opened the site
  std::u16string referrer;
  int64_t creation_time = 0;     // of the process that opened the site
  std::u16string desktop;
};

namespace qel {

// Decodes `data`. When the data runs out, the field being read and every later one keep their empty
// or zero value, and a string ends at its first zero unit. None when a string's count has its top bit
// set: such a count is no length at all, and the whole alert is refused.
std::optional<CQELAlert> DecodeAlert(std::span<const uint8_t> data);

}  // namespace qel
