#pragma once
// The Wi-Fi agent's network record (components/wifi_agent.h, wifi_record), read and answered in
// place. The record is another component's memory: its numbers are read whole at any alignment, and
// its wide strings are checked before a unit is read (size within capacity, at most
// kMaxNetworkTextLength units, a pointer where the units are not inline). A pointer the agent gives
// is trusted once it passed those checks: nothing can tell where another component's memory ends.

#include <cstdint>
#include <span>
#include <string>

#include "components/wifi_agent.h"

namespace wifi {

// Longer than any network name or security type: a longer string is not read.
inline constexpr uint64_t kMaxNetworkTextLength = 1024;

// A wide string of the record: its text, or why it could not be read (the text is empty then).
struct RecordText {
  std::u16string text;
  bool valid = true;
  uint64_t size = 0;  // as the record gives them
  uint64_t capacity = 0;
};

class NetworkRecord {
 public:
  using Bytes = std::span<uint8_t, wifi_record::kSize>;

  explicit NetworkRecord(Bytes bytes) : bytes_(bytes) {}

  RecordText name() const;
  RecordText security_type() const;
  uint32_t unsafe_reason() const;
  // The flags hold only when their byte is 1.
  bool home() const;
  bool office() const;
  bool unsafe() const;

  void set_home_answer(uint32_t answer);
  void set_office_answer(uint32_t answer);
  void set_unsafe_answer(uint32_t answer);

 private:
  RecordText Text(size_t offset) const;
  uint32_t Number(size_t offset) const;
  void SetNumber(size_t offset, uint32_t value);

  Bytes bytes_;
};

}  // namespace wifi
