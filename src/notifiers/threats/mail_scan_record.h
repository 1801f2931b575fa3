#pragma once
// The record the traffic scanner attaches to an infected mail, decoded. It comes from another
// component: every field is read bounds-checked (common::ByteReader). A record cut short keeps the
// fields read before the cut and leaves the others empty; a record of a version this module does not
// understand is left wholly empty, so its source reads 0 and nothing is shown.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace mail_scan {

struct EmailVirusinfo {
  enum Source : uint32_t { kUnknown = 0, kPop3 = 1, kSmtp = 2 };

  static constexpr uint32_t kVersion = 1;

  uint32_t version = 0;
  uint32_t source = kUnknown;
  // What the scanner says of the mail and the item; the popup shows none of them.
  std::array<std::u16string, 6> details;
  std::u16string event_id;  // the console event the popup's link selects
  uint32_t first_number = 0;
  uint32_t second_number = 0;
  uint64_t third_number = 0;
};

// The record `data` holds (little-endian; strings are a 32-bit signed count of UTF-16 units, then the
// units).
EmailVirusinfo ReadEmailVirusinfo(std::span<const uint8_t> data);

}  // namespace mail_scan
