/*
 * Builds and reads the fixed-layout records. Each record starts as a zero-filled vector of its
 * full size and fields are written at fixed offsets, so unwritten fields and text tails stay zero.
 */
#include "notifiers/network/qel_records.h"

#include <algorithm>

#include "common/text_utils.h"
#include "common/wformat.h"

namespace qel {
namespace {

// Little-endian: 0x01020304 is written as 04 03 02 01. The caller keeps offset + 4 within the
// record.
void PutU32(std::vector<uint8_t>& record, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(std::span<const uint8_t> record, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
  return value;
}

// `text` in the field of `units` units at `offset`, cut to keep its last unit a zero.
void PutText(std::vector<uint8_t>& record, size_t offset, size_t units, std::u16string_view text) {
  // At most units - 1 characters, so the last unit stays zero: a url field of 2085 units holds
  // 2084 characters. The layouts chain: url at 8 plus 4170 bytes puts the user at 4178, plus 546
  // puts the result at 4724, and plus 66 gives the size 4790.
  const size_t length = std::min(text.size(), units - 1);
  for (size_t i = 0; i < length; ++i) {
    // The low byte comes first (UTF-16LE).
    record[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    record[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

// Reads the whole field of 2 * units bytes.
std::u16string GetText(std::span<const uint8_t> record, size_t offset, size_t units) {
  return common::Utf16LeText(record.subspan(offset, 2 * units));
}

}  // namespace

std::vector<uint8_t> NotificationRecord(std::u16string_view url, std::u16string_view user, std::u16string_view result) {
  std::vector<uint8_t> record(kNotificationRecordSize, 0);
  PutU32(record, 0, kNotificationRecordSize);
  PutU32(record, 4, kNotificationRecordType);
  PutText(record, kNotificationUrlOffset, kUrlUnits, url);
  PutText(record, kNotificationUserOffset, kUserUnits, user);
  PutText(record, kNotificationResultOffset, kResultUnits, result);
  return record;
}

// Layout: size at 0, version at 4, answer kind at 8, decision at 12, the 64-bit field at 16, the
// url at 28 and the user at 28 + 4170 = 4198, which ends at 4198 + 546 = 4744.
std::vector<uint8_t> DecisionRecord(std::u16string_view url, std::u16string_view user, int32_t decision) {
  std::vector<uint8_t> record(kDecisionRecordSize, 0);
  PutU32(record, 0, kDecisionRecordSize);
  PutU32(record, 4, kDecisionRecordVersion);
  // What kind of answer this is (a user's decision) and how many decisions it carries; the protection
  // reads them as they are.
  PutU32(record, 8, 3);
  PutU32(record, kDecisionOffset, static_cast<uint32_t>(decision));
  PutU32(record, 16, 1);  // a 64-bit field: its high half and the field after it stay 0
  PutText(record, kDecisionUrlOffset, kUrlUnits, url);
  PutText(record, kDecisionUserOffset, kUserUnits, user);
  return record;
}

// Always "tressol:-2".
std::u16string SecureBrowserResult() { return common::FormatWideArgs(u"%s:%d", u"tressol", -2); }

std::u16string AgentResult(uint32_t agent_pid, std::optional<int64_t> creation_time) {
  std::u16string result = common::FormatWideArgs(u"%s:%d", u"qvagent", agent_pid);
  // The creation time is appended only when known, giving "qvagent:1234:987" instead of
  // "qvagent:1234".
  if (creation_time) result += common::FormatWideArgs(u":%I64d", *creation_time);
  return result;
}

std::optional<RecordHeader> ReadHeader(std::span<const uint8_t> record) {
  // Both header fields need 8 bytes.
  if (record.size() < 8) return std::nullopt;
  return RecordHeader{GetU32(record, 0), GetU32(record, 4)};
}

std::optional<Decision> ReadDecision(std::span<const uint8_t> record) {
  // An exact size keeps every fixed offset inside the record.
  if (record.size() != kDecisionRecordSize) return std::nullopt;
  return Decision{static_cast<int32_t>(GetU32(record, kDecisionOffset)),
                  GetText(record, kDecisionUrlOffset, kUrlUnits), GetText(record, kDecisionUserOffset, kUserUnits)};
}

}  // namespace qel
