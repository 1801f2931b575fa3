/*
 * Reads and writes the agent's record through a fixed-size byte view, copying every number with
 * memcpy so that no field needs its natural alignment.
 */
#include "notifiers/privacy/wifi_network_record.h"

#include <cstring>

namespace wifi {
namespace {

template <class T>
T Load(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

RecordText NetworkRecord::Text(size_t offset) const {
  const uint8_t* field = bytes_.data() + offset;
  RecordText read;
  read.size = Load<uint64_t>(field + wifi_record::kStringSize);
  read.capacity = Load<uint64_t>(field + wifi_record::kStringCapacity);
  // A string field holds its units in place when capacity is at most kInlineCapacity, and
  // otherwise begins with a pointer to them; size and capacity sit at fixed offsets inside the
  // field.
  const bool inline_units = read.capacity <= wifi_record::kInlineCapacity;
  const uint8_t* units = inline_units ? field : reinterpret_cast<const uint8_t*>(Load<uintptr_t>(field));
  // Example: size 2000 with capacity 2047 fails the 1024-unit limit, so the text stays empty while
  // size and capacity are still returned for the caller's log.
  read.valid = read.size <= read.capacity && read.size <= kMaxNetworkTextLength && units != nullptr;
  if (read.valid) {
    read.text.resize(static_cast<size_t>(read.size));
    // Copies size UTF-16 units, two bytes each; no terminator is read.
    std::memcpy(read.text.data(), units, read.text.size() * sizeof(char16_t));
  }
  return read;
}

uint32_t NetworkRecord::Number(size_t offset) const { return Load<uint32_t>(bytes_.data() + offset); }

// Writes straight into the agent's bytes; nothing is buffered.
void NetworkRecord::SetNumber(size_t offset, uint32_t value) {
  std::memcpy(bytes_.data() + offset, &value, sizeof value);
}

RecordText NetworkRecord::name() const { return Text(wifi_record::kNetworkName); }
RecordText NetworkRecord::security_type() const { return Text(wifi_record::kSecurityType); }
uint32_t NetworkRecord::unsafe_reason() const { return Number(wifi_record::kUnsafeReason); }
bool NetworkRecord::home() const { return bytes_[wifi_record::kHome] == 1; }
bool NetworkRecord::office() const { return bytes_[wifi_record::kOffice] == 1; }
bool NetworkRecord::unsafe() const { return bytes_[wifi_record::kUnsafe] == 1; }

void NetworkRecord::set_home_answer(uint32_t answer) { SetNumber(wifi_record::kHomeAnswer, answer); }
void NetworkRecord::set_office_answer(uint32_t answer) { SetNumber(wifi_record::kOfficeAnswer, answer); }
void NetworkRecord::set_unsafe_answer(uint32_t answer) { SetNumber(wifi_record::kUnsafeAnswer, answer); }

}  // namespace wifi
