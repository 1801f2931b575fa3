// Untrusted events-storage payloads of the script scanning: a buffer that does not verify is refused,
// and one that does is read without going outside it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "notifiers/threats/scan_payloads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto detection = threats::ReadScriptDetection(std::span<const uint8_t>(data, size));
  // A name is at most half the buffer's bytes, and it stops before the first 0.
  if (detection && detection->name.size() * 2 > size) __builtin_trap();
  if (detection && detection->name.find(u'\0') != std::u16string::npos) __builtin_trap();
  return 0;
}
