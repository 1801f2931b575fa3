// Untrusted firewall alert blocks, decoded and turned into the texts an alert shows: neither step may
// read outside the block, crash, or make text out of proportion to it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "notifiers/network/firewall_alert_record.h"
#include "notifiers/network/firewall_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<firewall::AlertRecord> record = firewall::ParseAlertRecord(std::span(data, size));
  if (!record) return 0;
  if (record->kind < 1 || record->kind > 4) __builtin_trap();
  if (record->application_path.size() * 2 > size) __builtin_trap();

  // The longest of these is an IPv6 address with "/128": eight groups of four, seven colons.
  const std::u16string texts[] = {firewall::AddressText(record->x), firewall::AddressText(record->y),
                                  firewall::PortText(record->port_x), firewall::PortText(record->port_y),
                                  firewall::ProtocolText(record->protocol)};
  for (const std::u16string& text : texts) {
    if (text.empty() || text.size() > 43) __builtin_trap();
  }
  if (firewall::ShortenedApplicationName(record->application_path).size() > 30) __builtin_trap();
  return 0;
}
