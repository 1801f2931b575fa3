// Untrusted events-storage payloads of the real-time scan: a buffer that does not verify is refused,
// and one that does is read without going outside it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "notifiers/threats/scan_payloads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> payload(data, size);
  threats::ReadFileDetection(payload);
  const auto application = threats::ReadUnwantedApplication(payload);
  // A name is at most half the buffer's bytes, and it stops before the first 0.
  if (application && application->name.size() * 2 > size) __builtin_trap();
  if (application && application->name.find(u'\0') != std::u16string::npos) __builtin_trap();
  return 0;
}
