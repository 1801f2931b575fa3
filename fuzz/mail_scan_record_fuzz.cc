// The traffic scanner's infected-mail record with any bytes. No read may go outside the input; a
// record of another version must come out empty, and no string may hold more units than the input
// has room for.

#include <cstddef>
#include <cstdint>
#include <span>

#include "notifiers/threats/mail_scan_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const mail_scan::EmailVirusinfo record = mail_scan::ReadEmailVirusinfo(std::span<const uint8_t>(data, size));
  size_t units = record.event_id.size();
  for (const auto& detail : record.details) units += detail.size();
  if (units * 2 > size) __builtin_trap();
  if (record.version != mail_scan::EmailVirusinfo::kVersion &&
      (record.version != 0 || record.source != 0 || units != 0 || record.third_number != 0)) {
    __builtin_trap();
  }
  return 0;
}
