#pragma once
// The records the notifier answers the online-banking protection with: a notification record for
// every alert it handled, and a decision record for the user's answer in the popup. Fixed layouts,
// little-endian; texts are UTF-16 in fields of a fixed number of units, cut to leave room for a
// terminating zero and zero-filled.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel {

// The encapsulated message types of the bus messages.
inline constexpr int32_t kDecisionType = 4;
inline constexpr int32_t kNotificationType = 6;
inline constexpr int32_t kShowAlertType = 10;

inline constexpr size_t kUrlUnits = 2085;
inline constexpr size_t kUserUnits = 273;
inline constexpr size_t kResultUnits = 33;

inline constexpr uint32_t kNotificationRecordSize = 4790;
inline constexpr uint32_t kNotificationRecordType = 5;
inline constexpr size_t kNotificationUrlOffset = 8;
inline constexpr size_t kNotificationUserOffset = 4178;
inline constexpr size_t kNotificationResultOffset = 4724;

inline constexpr uint32_t kDecisionRecordSize = 4744;
inline constexpr uint32_t kDecisionRecordVersion = 1;
inline constexpr size_t kDecisionOffset = 12;
inline constexpr size_t kDecisionUrlOffset = 28;
inline constexpr size_t kDecisionUserOffset = 4198;

// The decisions a popup answer gives.
inline constexpr int32_t kDecisionButton2 = 2;
inline constexpr int32_t kDecisionOtherButton = 3;

std::vector<uint8_t> NotificationRecord(std::u16string_view url, std::u16string_view user, std::u16string_view result);
std::vector<uint8_t> DecisionRecord(std::u16string_view url, std::u16string_view user, int32_t decision);

// The result texts of a notification record: the secure browser was started at once; the user was
// asked by the agent `agent_pid`, whose process was created at `creation_time` when that is known.
std::u16string SecureBrowserResult();
std::u16string AgentResult(uint32_t agent_pid, std::optional<int64_t> creation_time);

// What a record to be sent says of itself.
struct RecordHeader {
  uint32_t size = 0;     // the size field
  uint32_t version = 0;  // the second field: a decision record's version
};
// None when `record` is shorter than the two fields.
std::optional<RecordHeader> ReadHeader(std::span<const uint8_t> record);

// The fields of a whole decision record.
struct Decision {
  int32_t decision = 0;
  std::u16string url;
  std::u16string user;
};
// None unless `record` is a whole decision record (of kDecisionRecordSize bytes).
std::optional<Decision> ReadDecision(std::span<const uint8_t> record);

}  // namespace qel
