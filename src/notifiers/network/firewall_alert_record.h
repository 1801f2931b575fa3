#pragma once
// The binary block the firewall attaches to an alert question, decoded. The block comes from another
// process over the bus: every field is read bounds-checked, and a block that does not hold what its
// kind needs is not used.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace firewall {

// One end of a connection. IPv4 values hold the first octet in their most significant byte.
struct Address {
  bool ipv4 = true;
  uint32_t v4 = 0;
  uint32_t v4_mask = 0;
  std::array<uint8_t, 16> v6{};  // network order
  uint8_t v6_prefix = 0;
};

struct AlertRecord {
  uint32_t kind = 0;  // 1 connection alert, 2 application alert; 3 and 4 are accepted but not shown
  Address x, y;       // kinds 1, 3
  uint16_t port_x = 0, port_y = 0;
  uint8_t protocol = 0;  // IP protocol number
  uint32_t direction = 0;
  std::u16string application_path;  // kinds 1, 2, 3; empty: the operating system itself
};

// The record in `block`, or nothing when the block is not usable (too short for its kind and its
// path, kind outside 1..4, zero payload reference). The block may be at any alignment.
//
// The application path is the declared byte length's whole code units (an odd last byte is ignored),
// cut at the first zero unit; the terminator the sender writes after it is counted in the minimum
// size but not checked.
std::optional<AlertRecord> ParseAlertRecord(std::span<const uint8_t> block);

}  // namespace firewall
