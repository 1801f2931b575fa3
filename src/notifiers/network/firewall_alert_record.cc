#include "notifiers/network/firewall_alert_record.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace firewall {
namespace {

// The block is little-endian, as are the machines this module runs on; a big-endian port would need
// the reader to swap.
static_assert(std::endian::native == std::endian::little);

// Fixed-offset reads from an untrusted block. A read that does not fit inside the block yields zero
// and marks the reader failed, so a decoder can read a whole layout and check once. Values are copied
// byte-wise: the block may sit at any alignment inside the message that carried it.
class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  T Read(size_t offset) {
    static_assert(std::is_unsigned_v<T>);
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
      failed_ = true;
      return 0;
    }
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

  // Up to `units` UTF-16 code units from `offset`, stopping before the first zero unit.
  std::u16string ReadUtf16(size_t offset, size_t units) {
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
      const char16_t unit = Read<uint16_t>(offset + 2 * i);
      if (unit == 0) break;
      text.push_back(unit);
    }
    return text;
  }

  bool failed() const { return failed_; }

 private:
  std::span<const uint8_t> bytes_;
  bool failed_ = false;
};

// Block offsets.
constexpr size_t kKindOffset = 0;
constexpr size_t kPayloadReferenceOffset = 16;
constexpr size_t kPayloadOffset = 24;

// Connection payload (kinds 1 and 3), from the payload's start.
constexpr size_t kAddressXOffset = 0;
constexpr size_t kAddressYOffset = 20;
constexpr size_t kPortXOffset = 40;
constexpr size_t kPortYOffset = 42;
constexpr size_t kFamilyOffset = 44;
constexpr size_t kProtocolOffset = 48;
constexpr size_t kDirectionOffset = 52;
constexpr uint32_t kFamilyIpv4 = 1;  // any other value is IPv6

// Inside an address record.
constexpr size_t kV4MaskOffset = 4;
constexpr size_t kV6PrefixOffset = 16;

// What a kind needs: the bytes besides its path (the path's terminator included), and where the path's
// byte length and text are in the block.
struct Layout {
  size_t fixed_size = 0;
  bool has_path = false;
  size_t path_length_offset = 0;
  size_t path_offset = 0;
};

std::optional<Layout> LayoutOf(uint32_t kind) {
  switch (kind) {
    case 1:
    case 3:
      return Layout{.fixed_size = 174,
                    .has_path = true,
                    .path_length_offset = kPayloadOffset + 144,
                    .path_offset = kPayloadOffset + 148};
    case 2:
      return Layout{.fixed_size = 72,
                    .has_path = true,
                    .path_length_offset = kPayloadOffset + 40,
                    .path_offset = kPayloadOffset + 44};
    case 4: return Layout{.fixed_size = 60};
    default: return std::nullopt;
  }
}

bool HasConnection(uint32_t kind) { return kind == 1 || kind == 3; }

Address ReadAddress(LittleEndianReader& in, size_t offset, bool ipv4) {
  Address address;
  address.ipv4 = ipv4;
  if (ipv4) {
    address.v4 = in.Read<uint32_t>(offset);
    address.v4_mask = in.Read<uint32_t>(offset + kV4MaskOffset);
  } else {
    for (size_t i = 0; i < address.v6.size(); ++i) address.v6[i] = in.Read<uint8_t>(offset + i);
    address.v6_prefix = in.Read<uint8_t>(offset + kV6PrefixOffset);
  }
  return address;
}

}  // namespace

std::optional<AlertRecord> ParseAlertRecord(std::span<const uint8_t> block) {
  LittleEndianReader in(block);
  AlertRecord record;
  record.kind = in.Read<uint32_t>(kKindOffset);
  const std::optional<Layout> layout = LayoutOf(record.kind);
  if (!layout || block.size() < layout->fixed_size) return std::nullopt;
  // The sender's own pointer to the payload; only its presence matters here.
  if (in.Read<uint64_t>(kPayloadReferenceOffset) == 0) return std::nullopt;

  if (layout->has_path) {
    const uint32_t path_bytes = in.Read<uint32_t>(layout->path_length_offset);
    // Compared with the room left rather than added to the fixed size, so that no length can wrap.
    if (path_bytes > block.size() - layout->fixed_size) return std::nullopt;
    record.application_path = in.ReadUtf16(layout->path_offset, path_bytes / 2);
  }
  if (HasConnection(record.kind)) {
    const size_t payload = kPayloadOffset;
    const bool ipv4 = in.Read<uint32_t>(payload + kFamilyOffset) == kFamilyIpv4;
    record.x = ReadAddress(in, payload + kAddressXOffset, ipv4);
    record.y = ReadAddress(in, payload + kAddressYOffset, ipv4);
    record.port_x = in.Read<uint16_t>(payload + kPortXOffset);
    record.port_y = in.Read<uint16_t>(payload + kPortYOffset);
    record.protocol = in.Read<uint8_t>(payload + kProtocolOffset);
    record.direction = in.Read<uint32_t>(payload + kDirectionOffset);
  }
  // The size checks above keep every read inside; this holds the layout to them.
  if (in.failed()) return std::nullopt;
  return record;
}

}  // namespace firewall
