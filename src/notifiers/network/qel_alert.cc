/*
 * Decodes a serialized online-banking alert with a forward-only reader. Integers are read
 * little-endian and strings as a count followed by UTF-16LE units. Once a field is cut short, the
 * reader stops and leaves that field and every later one at its default. DecodeAlert reads the
 * fields in CQELAlert's fixed order.
 */
#include "notifiers/network/qel_alert.h"

#include <cstddef>

namespace qel {
namespace {

constexpr uint32_t kRefusedCountBit = 0x80000000u;

// A cursor that stops for good at the first field the data does not hold whole.
class AlertReader {
 public:
  explicit AlertReader(std::span<const uint8_t> data) : data_(data) {}

  template <class T>
  void Read(T& value) {
    uint64_t read = 0;
    // When the data has ended, value keeps its default; otherwise the read bytes are cast to T.
    if (!Take(sizeof(T), read)) return;
    value = static_cast<T>(read);
  }
  // False when the count refuses the alert.
  bool ReadString(std::u16string& value) {
    uint64_t count = 0;
    if (!Take(sizeof(uint32_t), count)) return true;
    if ((count & kRefusedCountBit) != 0) return false;
    // Comparing with the remaining bytes halved avoids multiplying count; a count the data cannot
    // hold ends the reader and leaves the string empty.
    if (count > (data_.size() - at_) / 2) {
      at_ = data_.size();
      ended_ = true;
      return true;
    }
    std::u16string text;
    text.reserve(count);
    for (uint64_t i = 0; i < count; ++i, at_ += 2) {
      const auto unit = static_cast<char16_t>(data_[at_] | (data_[at_ + 1] << 8));
      if (unit == u'\0') {
        // Skips the zero unit and all units after it: count 3 with units 'a', 0, 'b' stops at i 1
        // and advances 4 bytes, past 'b'.
        at_ += 2 * (count - i);
        break;
      }
      text.push_back(unit);
    }
    value = std::move(text);
    return true;
  }

 private:
  bool Take(size_t size, uint64_t& value) {
    if (ended_ || data_.size() - at_ < size) {
      ended_ = true;
      return false;
    }
    value = 0;
    for (size_t i = 0; i < size; ++i) value |= static_cast<uint64_t>(data_[at_ + i]) << (8 * i);
    at_ += size;
    return true;
  }

  std::span<const uint8_t> data_;
  size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace

std::optional<CQELAlert> DecodeAlert(std::span<const uint8_t> data) {
  CQELAlert alert;
  AlertReader reader(data);
  reader.Read(alert.ask_user);
  if (!reader.ReadString(alert.url)) return std::nullopt;
  if (!reader.ReadString(alert.user)) return std::nullopt;
  reader.Read(alert.process_id);
  reader.Read(alert.session_id);
  if (!reader.ReadString(alert.application)) return std::nullopt;
  if (!reader.ReadString(alert.referrer)) return std::nullopt;
  reader.Read(alert.creation_time);
  if (!reader.ReadString(alert.desktop)) return std::nullopt;
  return alert;
}

}  // namespace qel
