#include "notifiers/threats/mail_scan_record.h"

#include "common/byte_reader.h"

namespace mail_scan {

EmailVirusinfo ReadEmailVirusinfo(std::span<const uint8_t> data) {
  common::ByteReader reader(data);
  EmailVirusinfo record;
  // Once the reader is past the end every later read fails and leaves its field empty.
  reader.Read(record.version);
  if (record.version != EmailVirusinfo::kVersion) return {};
  reader.Read(record.source);
  for (std::u16string& detail : record.details) reader.ReadCountedUtf16(detail);
  reader.ReadCountedUtf16(record.event_id);
  reader.Read(record.first_number);
  reader.Read(record.second_number);
  reader.Read(record.third_number);
  return record;
}

}  // namespace mail_scan
