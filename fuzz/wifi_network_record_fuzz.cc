// The Wi-Fi agent's network record with any bytes. Its wide strings are read in whatever form the
// bytes say: inline, or in the heap form pointing at a buffer of the capacity the string claims (when
// that is small enough to make) or at nothing, since a pointer from the input would point anywhere.
// No read may go outside the record or the buffer, and a string read must be what its sizes allow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "components/wifi_agent.h"
#include "notifiers/privacy/wifi_network_record.h"
#include "notifiers/privacy/wifi_security_type.h"

namespace {

constexpr uint64_t kLargestBuffer = 4096;

void CheckText(const wifi::RecordText& text) {
  if (!text.valid && !text.text.empty()) __builtin_trap();
  if (text.valid &&
      (text.text.size() != text.size || text.size > text.capacity || text.size > wifi::kMaxNetworkTextLength)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  alignas(8) std::array<uint8_t, wifi_record::kSize> record{};
  std::memcpy(record.data(), data, size < record.size() ? size : record.size());

  std::array<std::u16string, 2> buffers;
  const size_t strings[] = {wifi_record::kNetworkName, wifi_record::kSecurityType};
  for (size_t i = 0; i < 2; ++i) {
    uint8_t* field = record.data() + strings[i];
    uint64_t capacity = 0;
    std::memcpy(&capacity, field + wifi_record::kStringCapacity, sizeof capacity);
    if (capacity <= wifi_record::kInlineCapacity) continue;
    uintptr_t units = 0;
    if (capacity <= kLargestBuffer) {
      buffers[i].assign(static_cast<size_t>(capacity) + 1, u'n');
      units = reinterpret_cast<uintptr_t>(buffers[i].data());
    }
    std::memcpy(field, &units, sizeof units);
  }

  wifi::NetworkRecord network{wifi::NetworkRecord::Bytes(record)};
  const wifi::RecordText name = network.name();
  const wifi::RecordText type = network.security_type();
  CheckText(name);
  CheckText(type);
  const wifi::SecurityClass security = wifi::ClassOfSecurityType(type.text);
  if (security < wifi::SecurityClass::kUnknown || security > wifi::SecurityClass::kWpa2Psk) __builtin_trap();
  static_cast<void>(network.unsafe_reason() + network.home() + network.office() + network.unsafe());

  network.set_home_answer(wifi_record::kAnswerClosed);
  network.set_office_answer(wifi_record::kAnswerFirstButton);
  network.set_unsafe_answer(wifi_record::kUnsafeAnswered);
  // The answers change nothing the reads depend on.
  if (network.name().text != name.text || network.security_type().text != type.text) __builtin_trap();
  return 0;
}
